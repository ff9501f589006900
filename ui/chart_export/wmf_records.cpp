/*
 * Builds a Windows metafile record by record in one growing buffer, out_. Begin has to come first,
 * because it writes both headers and takes its checksum from the first bytes of the buffer; Finish
 * ends the stream and fills in the totals that Begin left at zero. In between, a drawing call
 * writes its fields between StartRecord, which leaves room for the size, and EndRecord, which
 * fills it in. Created objects carry no number in the file, so slotInUse_ mirrors how a reader
 * numbers them, and the handles given out are those slots. The escapement of the selected font
 * decides which text record is written.
 */
#include "ui/chart_export/wmf_records.h"

#include <algorithm>

#include <QImage>
#include <QString>

#include "common/cp1252.h"
#include "ui/base/core_text.h"
#include "ui/chart_export/bmp_writer.h"

namespace velnoris {
namespace {

// Record functions.
constexpr uint16_t kEof = 0x0000;
constexpr uint16_t kSetBkMode = 0x0102;
constexpr uint16_t kSetMapMode = 0x0103;
constexpr uint16_t kSetPolyFillMode = 0x0106;
constexpr uint16_t kSetTextAlign = 0x012E;
constexpr uint16_t kSetTextColor = 0x0209;
constexpr uint16_t kSetWindowOrg = 0x020B;
constexpr uint16_t kSetWindowExt = 0x020C;
constexpr uint16_t kSelectObject = 0x012D;
constexpr uint16_t kDeleteObject = 0x01F0;
constexpr uint16_t kCreatePenIndirect = 0x02FA;
constexpr uint16_t kCreateBrushIndirect = 0x02FC;
constexpr uint16_t kCreateFontIndirect = 0x02FB;
constexpr uint16_t kPolyline = 0x0325;
constexpr uint16_t kPolygon = 0x0324;
constexpr uint16_t kPolyPolygon = 0x0538;
constexpr uint16_t kRectangle = 0x041B;
constexpr uint16_t kTextOut = 0x0521;
constexpr uint16_t kExtTextOut = 0x0A32;
constexpr uint16_t kStretchDib = 0x0F43;

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint16_t kTransparent = 1;
constexpr uint16_t kOpaque = 2;
constexpr uint16_t kAnisotropic = 8;
constexpr uint16_t kAlignBaseline = 24;
constexpr uint32_t kSourceCopy = 0x00CC0020;
// Fixed length of the face name field, its terminating zero included.
constexpr std::size_t kFaceBytes = 32;
// With one byte and one 16-bit advance per letter, 4000 letters make 12000 bytes plus 14 of header
// and fields, well below a full polyline record.
constexpr std::size_t kLongestText = 4000;

// The top byte is cleared because GDI takes a COLORREF with a value there as a palette reference
// instead of an RGB colour.
void ColorRef(ByteWriter& out, uint32_t color) { out.U32(color & 0x00FFFFFF); }

}  // namespace

// Gives back an offset into the buffer, which stays valid while the buffer grows. The caller hands
// it to EndRecord before starting the next record, as records do not nest.
std::size_t WmfRecords::StartRecord(uint16_t function) {
  const std::size_t start = out_.Size();
  out_.U32(0);  // size in words, patched by EndRecord
  out_.U16(function);
  return start;
}

// Sizes count 16-bit words, header included, so an odd byte count is padded before it is halved. A
// polyline of three points takes 6 + 2 + 12 = 20 bytes and gets the size 10.
void WmfRecords::EndRecord(std::size_t start) {
  if (out_.Size() % 2 != 0) out_.U8(0);
  const auto words = static_cast<uint32_t>((out_.Size() - start) / 2);
  out_.PatchU32(start, words);
  largestRecord_ = std::max(largestRecord_, words);
}

void WmfRecords::Points(std::span<const MetafilePoint> points) {
  for (const MetafilePoint& p : points) {
    out_.I16(p.x);
    out_.I16(p.y);
  }
}

void WmfRecords::Begin(QSize pixels, int scale) {
  // A picture wider than the coordinates reach is cut at their end.
  const auto right = static_cast<int16_t>(std::min(pixels.width() * scale, 0x7FFF));
  // A height of 1000 pixels at scale 20 gives 20000 units; 2000 pixels would give 40000 and stop
  // at 32767.
  const auto bottom = static_cast<int16_t>(std::min(pixels.height() * scale, 0x7FFF));
  // The placeable header: bounds in logical units, how many of them make an inch, and a
  // checksum that XORs its first ten words.
  out_.U32(kPlaceableKey);
  out_.U16(0);
  out_.I16(0);
  out_.I16(0);
  out_.I16(right);
  out_.I16(bottom);
  // At scale 20 this says 1920 units to the inch, so the picture keeps its size at 96 dots per
  // inch.
  out_.U16(static_cast<uint16_t>(96 * scale));
  out_.U32(0);
  uint16_t checksum = 0;
  // The 20 bytes are the key (4), the handle (2), four bounds (8), the units per inch (2) and the
  // reserved field (4), taken as words with the low byte first.
  for (std::size_t i = 0; i < 20; i += 2) {
    checksum ^= static_cast<uint16_t>(static_cast<uint8_t>(out_.Bytes()[i]) |
                                      static_cast<uint8_t>(out_.Bytes()[i + 1]) << 8);
  }
  out_.U16(checksum);

  // Finish patches its totals relative to this offset, which is 22 here: the 20 bytes above and
  // the checksum.
  headerAt_ = out_.Size();
  out_.U16(1);       // a metafile in memory (not on disk with its own file records)
  out_.U16(9);       // header words
  out_.U16(0x0300);  // version with device-independent bitmaps
  out_.U32(0);       // total words, patched by Finish
  out_.U16(0);       // objects, patched
  out_.U32(0);       // largest record, patched
  out_.U16(0);

  std::size_t r = StartRecord(kSetMapMode);
  out_.U16(kAnisotropic);
  EndRecord(r);
  r = StartRecord(kSetWindowOrg);
  out_.I16(0);
  out_.I16(0);
  EndRecord(r);
  r = StartRecord(kSetWindowExt);
  out_.I16(bottom);  // y first
  out_.I16(right);
  EndRecord(r);
  r = StartRecord(kSetTextAlign);
  out_.U16(kAlignBaseline);
  EndRecord(r);
}

// Called once for each creation record, in the order of the records, or the handles drift away
// from the reader's numbering. With slots 0, 1 and 2 in use and 1 deleted, the next object takes 1
// again; the table grows only when no slot is free.
uint32_t WmfRecords::TakeObjectSlot() {
  auto free = std::find(slotInUse_.begin(), slotInUse_.end(), false);
  if (free == slotInUse_.end()) free = slotInUse_.insert(slotInUse_.end(), false);
  *free = true;
  const auto slot = static_cast<uint32_t>(free - slotInUse_.begin());
  slotEscapement_.resize(slotInUse_.size());
  // A reused slot may still hold the escapement of a deleted font; CreateFont sets its own
  // afterwards.
  slotEscapement_[slot] = -1;
  return slot;
}

uint32_t WmfRecords::CreatePen(const PenLook& pen) {
  const std::size_t r = StartRecord(kCreatePenIndirect);
  out_.U16(static_cast<uint16_t>(pen.style));
  out_.I16(pen.width);
  out_.I16(0);
  ColorRef(out_, pen.color);
  EndRecord(r);
  return TakeObjectSlot();
}

uint32_t WmfRecords::CreateBrush(const BrushLook& brush) {
  const std::size_t r = StartRecord(kCreateBrushIndirect);
  out_.U16(static_cast<uint16_t>(brush.style));
  ColorRef(out_, brush.color);
  out_.U16(brush.hatch);
  EndRecord(r);
  return TakeObjectSlot();
}

uint32_t WmfRecords::CreateFont(const FontLook& font) {
  const std::size_t r = StartRecord(kCreateFontIndirect);
  out_.I16(font.height);
  out_.I16(0);  // width: the font's own proportions
  out_.I16(font.escapement);
  out_.I16(font.escapement);  // orientation
  out_.I16(font.weight);
  out_.U8(font.italic ? 1 : 0);
  out_.U8(font.underline ? 1 : 0);
  out_.U8(font.strikeOut ? 1 : 0);
  out_.U8(0);  // ANSI_CHARSET: cp1252 texts
  out_.U8(0);  // default output precision
  out_.U8(0);  // default clipping precision
  out_.U8(0);  // default quality
  out_.U8(0);  // default pitch and family
  // Cut to 31 bytes so that at least one zero follows: "Arial" is 5 bytes and 27 zeros.
  std::string face = Utf8ToCp1252(font.face).substr(0, kFaceBytes - 1);
  out_.Bytes(face);
  out_.Zeros(kFaceBytes - face.size());
  EndRecord(r);
  const uint32_t slot = TakeObjectSlot();
  slotEscapement_[slot] = font.escapement;
  return slot;
}

void WmfRecords::SelectObject(uint32_t handle) {
  const std::size_t r = StartRecord(kSelectObject);
  out_.U16(static_cast<uint16_t>(handle));
  EndRecord(r);
  // Pens and brushes hold -1 here, so selecting one leaves the escapement of the current font in
  // force for Text.
  if (handle < slotEscapement_.size() && slotEscapement_[handle] >= 0) {
    escapement_ = static_cast<int16_t>(slotEscapement_[handle]);
  }
}

void WmfRecords::DeleteObject(uint32_t handle) {
  const std::size_t r = StartRecord(kDeleteObject);
  out_.U16(static_cast<uint16_t>(handle));
  EndRecord(r);
  // The reader frees the same slot on this record, so the handle may soon name another object and
  // must not be used again.
  if (handle < slotInUse_.size()) slotInUse_[handle] = false;
}

void WmfRecords::SetTextColor(uint32_t color) {
  const std::size_t r = StartRecord(kSetTextColor);
  ColorRef(out_, color);
  EndRecord(r);
}

void WmfRecords::SetWindingFill(bool winding) {
  const std::size_t r = StartRecord(kSetPolyFillMode);
  // GDI's WINDING is 2 and ALTERNATE is 1.
  out_.U16(winding ? 2 : 1);
  EndRecord(r);
}

void WmfRecords::SetTransparentBackground(bool transparent) {
  const std::size_t r = StartRecord(kSetBkMode);
  out_.U16(transparent ? kTransparent : kOpaque);
  EndRecord(r);
}

void WmfRecords::Polyline(std::span<const MetafilePoint> points) {
  const std::size_t r = StartRecord(kPolyline);
  out_.U16(static_cast<uint16_t>(points.size()));
  Points(points);
  EndRecord(r);
}

void WmfRecords::PolyPolygon(std::span<const MetafilePoint> points, std::span<const uint16_t> counts) {
  // A single outline fits the plain polygon record, which has one count in place of a list of
  // them.
  if (counts.size() == 1) {
    const std::size_t r = StartRecord(kPolygon);
    out_.U16(counts[0]);
    Points(points);
    EndRecord(r);
    return;
  }
  const std::size_t r = StartRecord(kPolyPolygon);
  out_.U16(static_cast<uint16_t>(counts.size()));
  for (uint16_t n : counts) out_.U16(n);
  Points(points);
  EndRecord(r);
}

void WmfRecords::Rectangle(const MetafileRect& box) {
  const std::size_t r = StartRecord(kRectangle);
  // The corners go in reverse, bottom right before top left, and y before x.
  out_.I16(box.bottom);
  out_.I16(box.right);
  out_.I16(box.top);
  out_.I16(box.left);
  EndRecord(r);
}

void WmfRecords::Text(MetafilePoint origin, std::u32string_view text, std::span<const int16_t> advances) {
  text = text.substr(0, kLongestText);
  const QString unicode = QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
  const std::string bytes = ToCore(unicode);
  if (bytes.empty()) return;
  if (escapement_ != 0) {
    // Turned text goes without advances: readers apply them along the x axis only, which
    // squeezes the letters together.
    const std::size_t r = StartRecord(kTextOut);
    out_.U16(static_cast<uint16_t>(bytes.size()));
    out_.Bytes(bytes);
    // The count above is that of the letters alone; the extra byte brings the coordinates back to
    // a word boundary. Five letters are stored as six bytes with the count 5.
    if (bytes.size() % 2 != 0) out_.U8(0);
    out_.I16(origin.y);
    out_.I16(origin.x);
    EndRecord(r);
    return;
  }
  const std::size_t r = StartRecord(kExtTextOut);
  out_.I16(origin.y);
  out_.I16(origin.x);
  out_.U16(static_cast<uint16_t>(bytes.size()));
  out_.U16(0);  // no options, so no rectangle
  out_.Bytes(bytes);
  if (bytes.size() % 2 != 0) out_.U8(0);
  // One byte per code point; should the two ever differ, missing advances count as zero.
  for (std::size_t i = 0; i < bytes.size(); ++i) out_.I16(i < advances.size() ? advances[i] : 0);
  EndRecord(r);
}

void WmfRecords::Image(const MetafileRect& target, const QImage& image) {
  // Source sizes are signed 16-bit fields. A null or larger image leaves no record at all.
  if (image.isNull() || image.width() > 0x7FFF || image.height() > 0x7FFF) return;
  const std::size_t r = StartRecord(kStretchDib);
  out_.U32(kSourceCopy);
  out_.U16(0);  // colours are RGB values, no palette
  out_.I16(static_cast<int16_t>(image.height()));
  out_.I16(static_cast<int16_t>(image.width()));
  out_.I16(0);
  out_.I16(0);
  // The source starts at 0, 0 and covers the whole image; the target is given as a size, so edges
  // at 100 and 260 become a width of 160.
  out_.I16(static_cast<int16_t>(target.bottom - target.top));
  out_.I16(static_cast<int16_t>(target.right - target.left));
  out_.I16(target.top);
  out_.I16(target.left);
  out_.Bytes(Dib24(image));
  EndRecord(r);
}

QByteArray WmfRecords::Finish() {
  const std::size_t r = StartRecord(kEof);
  EndRecord(r);
  // Counted after the end record, so that its three words are included; the placeable header in
  // front is not part of the total.
  const auto words = static_cast<uint32_t>((out_.Size() - headerAt_) / 2);
  out_.PatchU32(headerAt_ + 6, words);
  // The table never shrinks and grows only when full, so its length is the largest number of
  // objects alive at one time.
  out_.PatchU16(headerAt_ + 10, static_cast<uint16_t>(std::max<std::size_t>(slotInUse_.size(), 1)));
  out_.PatchU32(headerAt_ + 12, largestRecord_);
  const std::string bytes = out_.Take();
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace velnoris
