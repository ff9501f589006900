#pragma once
// A paint device whose picture is a Windows metafile (WMF, the 16-bit form with its placeable
// header) or an enhanced metafile (EMF). Paint on it with a QPainter, end the painter, then
// take Data(). The device measures in pixels at 96 dots per inch, as a screen does.
#include <memory>

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>

namespace velnoris {

class MetafilePaintEngine;

enum class MetafileFormat { Wmf, Emf };

class MetafilePaintDevice final : public QPaintDevice {
 public:
  MetafilePaintDevice(MetafileFormat format, QSize pixels);
  ~MetafilePaintDevice() override;

  // The metafile of the last painting that ended; empty before one has.
  QByteArray Data() const;
  // Logical units per pixel in the records: as many as keep the picture within 16-bit
  // coordinates, for sub-pixel positions.
  int Scale() const { return scale_; }

  QPaintEngine* paintEngine() const override;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  QSize pixels_;
  int scale_;
  std::unique_ptr<MetafilePaintEngine> engine_;
};

}  // namespace velnoris
