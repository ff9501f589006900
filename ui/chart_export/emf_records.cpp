/*
 * Builds an enhanced metafile as a run of records in a byte buffer. Begin comes first: it writes
 * the header with blank totals, sets the mapping from logical units to pixels and stores the scale
 * that bounds, text and images rely on. Pens, brushes and fonts are then created under handles
 * from a table, selected and deleted by handle, with drawing records in between. StartRecord and
 * EndRecord frame each record and keep the count, and Finish adds the closing record and fills in
 * the header's totals.
 */
#include "ui/chart_export/emf_records.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <QImage>
#include <QString>

#include "ui/chart_export/bmp_writer.h"

namespace velnoris {
namespace {

// Record types.
constexpr uint32_t kHeader = 1;
constexpr uint32_t kSetWindowExt = 9;
constexpr uint32_t kSetWindowOrg = 10;
constexpr uint32_t kSetViewportExt = 11;
constexpr uint32_t kSetViewportOrg = 12;
constexpr uint32_t kEof = 14;
constexpr uint32_t kSetMapMode = 17;
constexpr uint32_t kSetBkMode = 18;
constexpr uint32_t kSetPolyFillMode = 19;
constexpr uint32_t kSetTextAlign = 22;
constexpr uint32_t kSetTextColor = 24;
constexpr uint32_t kSelectObject = 37;
constexpr uint32_t kCreatePen = 38;
constexpr uint32_t kCreateBrushIndirect = 39;
constexpr uint32_t kDeleteObject = 40;
constexpr uint32_t kRectangle = 43;
constexpr uint32_t kStretchDibits = 81;
constexpr uint32_t kExtCreateFontIndirectW = 82;
constexpr uint32_t kExtTextOutW = 84;
constexpr uint32_t kPolygon16 = 86;
constexpr uint32_t kPolyline16 = 87;
constexpr uint32_t kPolyPolygon16 = 91;

constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kTransparent = 1;
constexpr uint32_t kOpaque = 2;
constexpr uint32_t kAnisotropic = 8;
constexpr uint32_t kAlignBaseline = 24;
constexpr uint32_t kCompatibleGraphics = 1;
constexpr uint32_t kSourceCopy = 0x00CC0020;
constexpr std::size_t kFaceChars = 32;
// Counted in code points, so a record holds at most 16000 UTF-16 units.
constexpr std::size_t kLongestText = 8000;

// The reference device: a 96-dot-per-inch screen of 1920 x 1080 pixels.
constexpr int32_t kDeviceWidth = 1920, kDeviceHeight = 1080;
constexpr int32_t kDeviceWidthMm = 508, kDeviceHeightMm = 286;
// At 96 dots per inch 1080 pixels are 11.25 inches or 285.75 mm; the millimetre field above has to
// round this to 286, while micrometres hold it exactly.
constexpr int32_t kDeviceWidthUm = 508000, kDeviceHeightUm = 285750;

// 96 pixels give 2540, one inch; 800 pixels give 21166.7, rounded to 21167.
int32_t HundredthsOfMm(int pixels) { return static_cast<int32_t>(std::lround(pixels * 2540.0 / 96.0)); }

}  // namespace

// Returns the record's offset, which EndRecord needs to find the size field. Each start must be
// matched by an EndRecord before the next record begins.
std::size_t EmfRecords::StartRecord(uint32_t type) {
  const std::size_t start = out_.Size();
  out_.U32(type);
  out_.U32(0);  // size in bytes, patched by EndRecord
  return start;
}

void EmfRecords::EndRecord(std::size_t start) {
  while (out_.Size() % 4 != 0) out_.U8(0);
  // The size covers type, size field and padding, as a reader steps from record to record by it. A
  // record with one 32-bit value has 12 bytes.
  out_.PatchU32(start + 4, static_cast<uint32_t>(out_.Size() - start));
  ++records_;
}

void EmfRecords::Simple(uint32_t type, uint32_t value) {
  const std::size_t r = StartRecord(type);
  out_.U32(value);
  EndRecord(r);
}

void EmfRecords::Pair(uint32_t type, int32_t a, int32_t b) {
  const std::size_t r = StartRecord(type);
  out_.I32(a);
  out_.I32(b);
  EndRecord(r);
}

void EmfRecords::Begin(QSize pixels, int scale) {
  scale_ = scale;
  const std::size_t r = StartRecord(kHeader);
  // Bounds in device pixels, frame in hundredths of a millimetre, both inclusive.
  out_.I32(0);
  out_.I32(0);
  out_.I32(pixels.width() - 1);
  out_.I32(pixels.height() - 1);
  out_.I32(0);
  out_.I32(0);
  out_.I32(HundredthsOfMm(pixels.width()) - 1);
  out_.I32(HundredthsOfMm(pixels.height()) - 1);
  out_.U32(kSignature);
  out_.U32(0x00010000);
  out_.U32(0);  // total bytes, patched by Finish
  out_.U32(0);  // records, patched
  out_.U16(0);  // handles, patched
  out_.U16(0);
  out_.U32(0);  // no description
  out_.U32(0);
  out_.U32(0);  // no palette
  out_.I32(kDeviceWidth);
  out_.I32(kDeviceHeight);
  out_.I32(kDeviceWidthMm);
  out_.I32(kDeviceHeightMm);
  out_.U32(0);  // no pixel format
  out_.U32(0);
  out_.U32(0);  // no OpenGL records
  // (108 bytes in all: the header with both of its extensions)
  out_.U32(kDeviceWidthUm);
  out_.U32(kDeviceHeightUm);
  EndRecord(r);

  Simple(kSetMapMode, kAnisotropic);
  Pair(kSetWindowOrg, 0, 0);
  // The window is measured in logical units and the viewport in pixels. With a scale of 10, an
  // 800-pixel picture has a window 8000 wide, so positions are kept to a tenth of a pixel.
  Pair(kSetWindowExt, pixels.width() * scale, pixels.height() * scale);
  Pair(kSetViewportOrg, 0, 0);
  Pair(kSetViewportExt, pixels.width(), pixels.height());
  // Makes the origin given to Text the left end of the baseline.
  Simple(kSetTextAlign, kAlignBaseline);
}

// Gives out the lowest free handle and grows the table only when none is free. With 1 to 3 taken
// and 2 deleted, the next object gets 2. The table never shrinks, so its final size is the count
// the header needs.
uint32_t EmfRecords::TakeHandle() {
  auto free = std::find(handleInUse_.begin(), handleInUse_.end(), false);
  if (free == handleInUse_.end()) free = handleInUse_.insert(handleInUse_.end(), false);
  *free = true;
  return static_cast<uint32_t>(free - handleInUse_.begin());
}

uint32_t EmfRecords::CreatePen(const PenLook& pen) {
  const uint32_t handle = TakeHandle();
  const std::size_t r = StartRecord(kCreatePen);
  out_.U32(handle);
  out_.U32(static_cast<uint32_t>(pen.style));
  out_.I32(pen.width);
  // The pen width is stored as a point, of which only x is used.
  out_.I32(0);
  // The top byte of a colour selects palette forms in GDI, so only the three colour bytes are let
  // through.
  out_.U32(pen.color & 0x00FFFFFF);
  EndRecord(r);
  return handle;
}

uint32_t EmfRecords::CreateBrush(const BrushLook& brush) {
  const uint32_t handle = TakeHandle();
  const std::size_t r = StartRecord(kCreateBrushIndirect);
  out_.U32(handle);
  out_.U32(static_cast<uint32_t>(brush.style));
  out_.U32(brush.color & 0x00FFFFFF);
  out_.U32(brush.hatch);
  EndRecord(r);
  return handle;
}

uint32_t EmfRecords::CreateFont(const FontLook& font) {
  const uint32_t handle = TakeHandle();
  const std::size_t r = StartRecord(kExtCreateFontIndirectW);
  out_.U32(handle);
  out_.I32(font.height);
  // A width of zero lets the player choose the one that suits the height.
  out_.I32(0);
  out_.I32(font.escapement);
  // The second value is the orientation of the characters, which must equal the escapement in
  // compatible graphics mode.
  out_.I32(font.escapement);
  out_.I32(font.weight);
  out_.U8(font.italic ? 1 : 0);
  out_.U8(font.underline ? 1 : 0);
  out_.U8(font.strikeOut ? 1 : 0);
  out_.U8(0);  // ANSI_CHARSET
  out_.U32(0);  // default precisions, quality, pitch and family
  // Cutting the name to 31 units leaves at least one zero unit in the 32-unit field as its
  // terminator.
  const std::u16string face = QString::fromStdString(font.face).left(kFaceChars - 1).toStdU16String();
  for (char16_t c : face) out_.U16(c);
  out_.Zeros(2 * (kFaceChars - face.size()));
  EndRecord(r);
  return handle;
}

void EmfRecords::SelectObject(uint32_t handle) { Simple(kSelectObject, handle); }

void EmfRecords::DeleteObject(uint32_t handle) {
  Simple(kDeleteObject, handle);
  // The handle becomes free for TakeHandle to reuse; handle 0 stays reserved.
  if (handle > 0 && handle < handleInUse_.size()) handleInUse_[handle] = false;
}

void EmfRecords::SetTextColor(uint32_t color) { Simple(kSetTextColor, color & 0x00FFFFFF); }

void EmfRecords::SetWindingFill(bool winding) { Simple(kSetPolyFillMode, winding ? 2 : 1); }

void EmfRecords::SetTransparentBackground(bool transparent) {
  Simple(kSetBkMode, transparent ? kTransparent : kOpaque);
}

// The device-pixel box around the points, as the drawing records carry it.
void EmfRecords::DeviceBounds(std::span<const MetafilePoint> points) {
  // Starts from an inverted box, so the first point sets all four sides.
  int left = 0x7FFF, top = 0x7FFF, right = -0x8000, bottom = -0x8000;
  for (const MetafilePoint& p : points) {
    left = std::min<int>(left, p.x);
    top = std::min<int>(top, p.y);
    right = std::max<int>(right, p.x);
    bottom = std::max<int>(bottom, p.y);
  }
  // Logical units become pixels, rounded outwards for coordinates from 0 up: at scale 10, x from
  // 23 to 41 gives 2 to 5.
  out_.I32(left / scale_);
  out_.I32(top / scale_);
  out_.I32((right + scale_ - 1) / scale_);
  out_.I32((bottom + scale_ - 1) / scale_);
}

void EmfRecords::Polyline(std::span<const MetafilePoint> points) {
  const std::size_t r = StartRecord(kPolyline16);
  DeviceBounds(points);
  out_.U32(static_cast<uint32_t>(points.size()));
  for (const MetafilePoint& p : points) {
    out_.I16(p.x);
    out_.I16(p.y);
  }
  EndRecord(r);
}

// The points of all polygons lie end to end, and the counts, which must add up to their number,
// say where each ends. One polygon alone takes the shorter record, which has no count list.
void EmfRecords::PolyPolygon(std::span<const MetafilePoint> points, std::span<const uint16_t> counts) {
  const bool single = counts.size() == 1;
  const std::size_t r = StartRecord(single ? kPolygon16 : kPolyPolygon16);
  DeviceBounds(points);
  if (!single) {
    out_.U32(static_cast<uint32_t>(counts.size()));
  }
  out_.U32(static_cast<uint32_t>(points.size()));
  if (!single) {
    for (uint16_t n : counts) out_.U32(n);
  }
  for (const MetafilePoint& p : points) {
    out_.I16(p.x);
    out_.I16(p.y);
  }
  EndRecord(r);
}

void EmfRecords::Rectangle(const MetafileRect& box) {
  const std::size_t r = StartRecord(kRectangle);
  out_.I32(box.left);
  out_.I32(box.top);
  out_.I32(box.right);
  out_.I32(box.bottom);
  EndRecord(r);
}

void EmfRecords::Text(MetafilePoint origin, std::u32string_view text, std::span<const int16_t> advances) {
  text = text.substr(0, kLongestText);
  // UTF-16 units; a code point outside the basic plane takes two, the second advancing by 0.
  std::u16string units;
  std::vector<int32_t> dx;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    // Characters beyond the given advances get 0.
    const int32_t advance = i < advances.size() ? advances[i] : 0;
    // U+1F600 less 0x10000 is 0xF600: its upper bits give 0xD83D and its lower ten bits 0xDE00.
    if (c >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      dx.push_back(advance);
      dx.push_back(0);
    } else {
      units.push_back(static_cast<char16_t>(c));
      dx.push_back(advance);
    }
  }
  if (units.empty()) return;
  constexpr uint32_t kStringAt = 76;  // the fixed part of the record
  // Rounded up to a multiple of 4 to agree with the padding written after the string: 3 units take
  // 6 bytes, padded to 8, and the advances start at 76 + 8 = 84.
  const auto stringBytes = static_cast<uint32_t>((2 * units.size() + 3) & ~std::size_t{3});
  // Page units to hundredths of a millimetre.
  const float unitScale = static_cast<float>(2540.0 / (96.0 * scale_));

  const std::size_t r = StartRecord(kExtTextOutW);
  out_.I32(0);  // bounds not computed: (0, 0, -1, -1)
  out_.I32(0);
  out_.I32(-1);
  out_.I32(-1);
  // Compatible mode makes the player use the two scale factors that follow. At scale 10 they are
  // 2540 / 960, about 2.65 hundredths of a millimetre per unit.
  out_.U32(kCompatibleGraphics);
  out_.U32(std::bit_cast<uint32_t>(unitScale));
  out_.U32(std::bit_cast<uint32_t>(unitScale));
  out_.I32(origin.x);
  out_.I32(origin.y);
  out_.U32(static_cast<uint32_t>(units.size()));
  out_.U32(kStringAt);
  out_.U32(0);  // no options
  out_.Zeros(16);  // no clipping or opaque rectangle
  out_.U32(kStringAt + stringBytes);
  for (char16_t u : units) out_.U16(u);
  while ((out_.Size() - r) % 4 != 0) out_.U8(0);
  // There must be exactly one advance per UTF-16 unit, which is why a surrogate pair has two
  // entries.
  for (int32_t d : dx) out_.I32(d);
  EndRecord(r);
}

void EmfRecords::Image(const MetafileRect& target, const QImage& image) {
  if (image.isNull()) return;
  const std::string dib = Dib24(image);
  constexpr uint32_t kInfoBytes = 40;
  // The fixed fields end at byte 80; the 40-byte bitmap header follows there and the pixels at
  // 120.
  constexpr uint32_t kBitmapAt = 80;
  const std::size_t r = StartRecord(kStretchDibits);
  // The bounds are in device pixels, while the target position and size further down stay in
  // logical units.
  out_.I32(target.left / scale_);
  out_.I32(target.top / scale_);
  out_.I32(target.right / scale_);
  out_.I32(target.bottom / scale_);
  out_.I32(target.left);
  out_.I32(target.top);
  out_.I32(0);
  out_.I32(0);
  out_.I32(image.width());
  out_.I32(image.height());
  out_.U32(kBitmapAt);
  out_.U32(kInfoBytes);
  out_.U32(kBitmapAt + kInfoBytes);
  out_.U32(static_cast<uint32_t>(dib.size() - kInfoBytes));
  out_.U32(0);  // RGB colours
  out_.U32(kSourceCopy);
  out_.I32(target.right - target.left);
  out_.I32(target.bottom - target.top);
  out_.Bytes(dib);
  EndRecord(r);
}

QByteArray EmfRecords::Finish() {
  const std::size_t r = StartRecord(kEof);
  out_.U32(0);   // no palette entries
  out_.U32(16);  // where they would be
  out_.U32(20);  // this record's size, as the last field
  EndRecord(r);
  // Patched after the closing record, so that the byte and record totals include it. The offsets
  // count from the start of the buffer, where the header lies.
  out_.PatchU32(48, static_cast<uint32_t>(out_.Size()));
  out_.PatchU32(52, records_);
  // Counts handle 0 as well: with at most three objects alive at once this is 4.
  out_.PatchU16(56, static_cast<uint16_t>(handleInUse_.size()));
  const std::string bytes = out_.Take();
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace velnoris
