#pragma once
// The enhanced metafile back end: 32-bit records, Unicode text, the picture sized for a
// 96-dot-per-inch reference device. Coordinates use the 16-bit record forms where there are
// some, as the logical space of the picture fits them.
#include <vector>

#include "ui/chart_export/byte_writer.h"
#include "ui/chart_export/metafile_records.h"

namespace velnoris {

class EmfRecords final : public MetafileRecords {
 public:
  void Begin(QSize pixels, int scale) override;
  uint32_t CreatePen(const PenLook& pen) override;
  uint32_t CreateBrush(const BrushLook& brush) override;
  uint32_t CreateFont(const FontLook& font) override;
  void SelectObject(uint32_t handle) override;
  void DeleteObject(uint32_t handle) override;
  void SetTextColor(uint32_t color) override;
  void SetWindingFill(bool winding) override;
  void SetTransparentBackground(bool transparent) override;
  void Polyline(std::span<const MetafilePoint> points) override;
  void PolyPolygon(std::span<const MetafilePoint> points, std::span<const uint16_t> counts) override;
  void Rectangle(const MetafileRect& box) override;
  void Text(MetafilePoint origin, std::u32string_view text, std::span<const int16_t> advances) override;
  void Image(const MetafileRect& target, const QImage& image) override;
  std::size_t MaxPointsPerRecord() const override { return 16000; }
  QByteArray Finish() override;

 private:
  std::size_t StartRecord(uint32_t type);
  void EndRecord(std::size_t start);
  void Simple(uint32_t type, uint32_t value);
  void Pair(uint32_t type, int32_t a, int32_t b);
  void DeviceBounds(std::span<const MetafilePoint> points);
  uint32_t TakeHandle();

  ByteWriter out_;
  uint32_t records_ = 0;
  int scale_ = 1;
  std::vector<bool> handleInUse_{true};  // handle 0 is the metafile itself
};

}  // namespace velnoris
