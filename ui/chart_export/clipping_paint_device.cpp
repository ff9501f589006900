/*
 * Stands in for a target device so that a painter opened on it draws through a
 * ClippingPaintEngine, which paints on the target in turn. Size, resolution and depth are read
 * from the target at each query, so layout and font sizes come out as they would on the target
 * itself.
 */
#include "ui/chart_export/clipping_paint_device.h"

#include "ui/chart_export/clipping_paint_engine.h"

namespace velnoris {

ClippingPaintDevice::ClippingPaintDevice(QPaintDevice* target)
    : target_(target), engine_(std::make_unique<ClippingPaintEngine>(target)) {}

ClippingPaintDevice::~ClippingPaintDevice() = default;

QPaintEngine* ClippingPaintDevice::paintEngine() const { return engine_.get(); }

int ClippingPaintDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth: return target_->width();
    case PdmHeight: return target_->height();
    case PdmWidthMM: return target_->widthMM();
    case PdmHeightMM: return target_->heightMM();
    case PdmNumColors: return target_->colorCount();
    case PdmDepth: return target_->depth();
    case PdmDpiX: return target_->logicalDpiX();
    case PdmDpiY: return target_->logicalDpiY();
    case PdmPhysicalDpiX: return target_->physicalDpiX();
    case PdmPhysicalDpiY: return target_->physicalDpiY();
    case PdmDevicePixelRatio: return static_cast<int>(target_->devicePixelRatio());
    // Metrics are whole numbers, so the ratio is multiplied by Qt's fixed scale to keep its
    // fraction; the unscaled metric above turns 1.5 into 1.
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(target_->devicePixelRatioF() * devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
  }
}

}  // namespace velnoris
