/*
 * Presents the picture to Qt as a 96-dpi, 24-bit surface and leaves the painting to an engine that
 * writes the records. The format only decides which record writer the engine's factory makes; the
 * engine calls that factory at each begin, so a device can be painted again and Data() then gives
 * the newer picture.
 */
#include "ui/chart_export/metafile_paint_device.h"

#include <algorithm>
#include <cmath>

#include "ui/chart_export/emf_records.h"
#include "ui/chart_export/metafile_paint_engine.h"
#include "ui/chart_export/wmf_records.h"

namespace velnoris {
namespace {

constexpr int kDpi = 96;
constexpr int kLargestCoordinate = 32000;
constexpr int kLargestScale = 16;

int MillimetresOf(int pixels) { return static_cast<int>(std::lround(pixels * 25.4 / kDpi)); }

}  // namespace

// scale_ is computed from pixels_, which must therefore stay declared before it. A side of 800
// pixels allows 40 and is held to 16, 4000 gives 8, and anything above 32000 still gets 1. The
// minimum size of 1 by 1 rules out a division by zero.
MetafilePaintDevice::MetafilePaintDevice(MetafileFormat format, QSize pixels)
    : pixels_(pixels.expandedTo(QSize(1, 1))),
      scale_(std::clamp(kLargestCoordinate / std::max(pixels_.width(), pixels_.height()), 1, kLargestScale)) {
  MetafilePaintEngine::RecordsFactory make;
  if (format == MetafileFormat::Wmf) {
    make = [] { return std::unique_ptr<MetafileRecords>(std::make_unique<WmfRecords>()); };
  } else {
    make = [] { return std::unique_ptr<MetafileRecords>(std::make_unique<EmfRecords>()); };
  }
  engine_ = std::make_unique<MetafilePaintEngine>(std::move(make), pixels_, scale_);
}

MetafilePaintDevice::~MetafilePaintDevice() = default;

QByteArray MetafilePaintDevice::Data() const { return engine_->Result(); }

QPaintEngine* MetafilePaintDevice::paintEngine() const { return engine_.get(); }

int MetafilePaintDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth: return pixels_.width();
    case PdmHeight: return pixels_.height();
    case PdmWidthMM: return MillimetresOf(pixels_.width());
    case PdmHeightMM: return MillimetresOf(pixels_.height());
    case PdmNumColors: return 0x1000000;
    case PdmDepth: return 24;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return kDpi;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
  }
}

}  // namespace velnoris
