/*
 * Serialises an image as an uncompressed 24-bit bitmap, with or without the file header. Dib24
 * writes the info header and then the pixel rows; BmpFile puts the file header in front of that
 * result. Both reserve the final size before writing the first field.
 */
#include "ui/chart_export/bmp_writer.h"

#include <QImage>

#include "ui/chart_export/byte_writer.h"

namespace velnoris {
namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int32_t kPixelsPerMetre = 3780;  // 96 dots per inch

// Rounds up to a multiple of 4: width 5 needs 15 bytes of colour, 15 + 3 = 18, and clearing the
// two low bits leaves 16.
std::size_t RowBytes(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3}; }

}  // namespace

std::string Dib24(const QImage& source) {
  // Gives one 32-bit layout whatever the source format, so that the loop below can read each scan
  // line as QRgb.
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int width = image.width();
  const int height = image.height();
  const std::size_t rowBytes = RowBytes(width);
  const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(height);

  ByteWriter out;
  out.Reserve(kInfoHeaderSize + pixelBytes);
  out.U32(kInfoHeaderSize);
  out.I32(width);
  out.I32(height);  // positive: the first row stored is the bottom one
  out.U16(1);       // planes
  out.U16(24);      // bits per pixel
  out.U32(0);       // BI_RGB, no compression
  out.U32(static_cast<uint32_t>(pixelBytes));
  out.I32(kPixelsPerMetre);
  out.I32(kPixelsPerMetre);
  out.U32(0);  // colours used: no palette
  out.U32(0);  // important colours

  // Reused for each row: only the first width * 3 bytes are overwritten, so the padding stays
  // zero.
  std::string row(rowBytes, '\0');
  for (int y = height - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const std::size_t at = static_cast<std::size_t>(x) * 3;
      row[at] = static_cast<char>(qBlue(line[x]));
      row[at + 1] = static_cast<char>(qGreen(line[x]));
      row[at + 2] = static_cast<char>(qRed(line[x]));
    }
    out.Bytes(row);
  }
  return out.Take();
}

std::string BmpFile(const QImage& image) {
  const std::string dib = Dib24(image);
  ByteWriter out;
  out.Reserve(kFileHeaderSize + dib.size());
  out.Bytes("BM");
  out.U32(static_cast<uint32_t>(kFileHeaderSize + dib.size()));
  out.U16(0);
  out.U16(0);
  out.U32(kFileHeaderSize + kInfoHeaderSize);  // the pixels follow the two headers
  out.Bytes(dib);
  return out.Take();
}

}  // namespace velnoris
