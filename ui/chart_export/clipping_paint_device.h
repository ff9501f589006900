#pragma once
// A paint device in front of another that does the painter's rectangle clipping itself: lines,
// polygons and paths are cut to the clip before they reach the device behind, everything else
// passes through unchanged. For devices that drop the clip (Qt's SVG generator of this Qt
// version writes no clip paths, so traces would run across the whole picture).
#include <memory>

#include <QPaintDevice>

namespace velnoris {

class ClippingPaintEngine;

class ClippingPaintDevice final : public QPaintDevice {
 public:
  // `target` (not owned) must outlive this device; paint on one painter at a time.
  explicit ClippingPaintDevice(QPaintDevice* target);
  ~ClippingPaintDevice() override;

  QPaintEngine* paintEngine() const override;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  QPaintDevice* target_;
  std::unique_ptr<ClippingPaintEngine> engine_;
};

}  // namespace velnoris
