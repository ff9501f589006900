#pragma once
// The Windows metafile back end: an Aldus placeable header, then the 16-bit records of the
// classic format (text as cp1252 bytes). Any record stays well within 16-bit sizes and counts.
#include <vector>

#include "ui/chart_export/byte_writer.h"
#include "ui/chart_export/metafile_records.h"

namespace velnoris {

class WmfRecords final : public MetafileRecords {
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
  // A polyline record of this many points takes 32 KB: even a reader that keeps record sizes
  // in signed 16-bit byte counts reads it.
  std::size_t MaxPointsPerRecord() const override { return 8000; }
  QByteArray Finish() override;

 private:
  std::size_t StartRecord(uint16_t function);
  void EndRecord(std::size_t start);
  void Points(std::span<const MetafilePoint> points);
  uint32_t TakeObjectSlot();

  ByteWriter out_;
  std::size_t headerAt_ = 0;      // offset of the standard header, after the placeable one
  uint32_t largestRecord_ = 0;    // in 16-bit words
  std::vector<bool> slotInUse_;   // the reader's object table: a new object takes the lowest free slot
  std::vector<int> slotEscapement_;  // per slot: the font's escapement, -1 for other objects
  int16_t escapement_ = 0;               // of the selected font
};

}  // namespace velnoris
