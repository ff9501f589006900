#pragma once
// What the metafile paint engine asks of a file format: GDI objects, the few drawing records a
// chart needs, and the finished bytes. The Windows metafile (16-bit records) and the enhanced
// metafile (32-bit records) each implement it; the engine does everything else once for both.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QSize>

class QImage;

namespace velnoris {

// Logical coordinates of the picture: device pixels times the picture's scale, so that
// sub-pixel positions survive the 16-bit integers of the records.
struct MetafilePoint {
  int16_t x = 0;
  int16_t y = 0;
  bool operator==(const MetafilePoint&) const = default;
};

struct MetafileRect {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
};

// GDI pen styles, brush styles and hatch kinds, with their record values.
enum class PenStyle : uint16_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };
enum class BrushStyle : uint16_t { Solid = 0, Null = 1, Hatched = 2 };

// Colours are COLORREF values, 0x00BBGGRR.
struct PenLook {
  PenStyle style = PenStyle::Solid;
  int16_t width = 0;  // logical units
  uint32_t color = 0;
  bool operator==(const PenLook&) const = default;
};

struct BrushLook {
  BrushStyle style = BrushStyle::Solid;
  uint32_t color = 0;
  uint16_t hatch = 0;  // HS_ value, for hatched brushes
  bool operator==(const BrushLook&) const = default;
};

struct FontLook {
  int16_t height = 0;      // negative: the em height in logical units
  int16_t escapement = 0;  // tenths of a degree, counter-clockwise
  int16_t weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::string face;  // UTF-8
  bool operator==(const FontLook&) const = default;
};

class MetafileRecords {
 public:
  virtual ~MetafileRecords() = default;

  // Opens the picture: `pixels` across and down at 96 dots per inch, each pixel `scale`
  // logical units. Text is drawn from its baseline.
  virtual void Begin(QSize pixels, int scale) = 0;
  // The object's handle, for SelectObject and DeleteObject.
  virtual uint32_t CreatePen(const PenLook& pen) = 0;
  virtual uint32_t CreateBrush(const BrushLook& brush) = 0;
  virtual uint32_t CreateFont(const FontLook& font) = 0;
  virtual void SelectObject(uint32_t handle) = 0;
  virtual void DeleteObject(uint32_t handle) = 0;
  virtual void SetTextColor(uint32_t color) = 0;
  virtual void SetWindingFill(bool winding) = 0;
  // The background mode: whether text, hatches and the gaps of dashed lines leave the ground
  // showing through.
  virtual void SetTransparentBackground(bool transparent) = 0;

  // At most MaxPointsPerRecord() points per call.
  virtual void Polyline(std::span<const MetafilePoint> points) = 0;
  // Polygons one after the other, counts[i] points each; their total is at most
  // MaxPointsPerRecord().
  virtual void PolyPolygon(std::span<const MetafilePoint> points, std::span<const uint16_t> counts) = 0;
  virtual void Rectangle(const MetafileRect& box) = 0;
  // One advance per code point, in logical units along the baseline.
  virtual void Text(MetafilePoint origin, std::u32string_view text, std::span<const int16_t> advances) = 0;
  virtual void Image(const MetafileRect& target, const QImage& image) = 0;

  virtual std::size_t MaxPointsPerRecord() const = 0;
  // Ends the picture; the records can take no more calls afterwards.
  virtual QByteArray Finish() = 0;
};

}  // namespace velnoris
