#pragma once
// Windows bitmaps written byte by byte, so the format is exactly the classic one every reader
// takes: 24 bits per pixel, BITMAPINFOHEADER, rows bottom-up, each padded to 4 bytes.
#include <string>

class QImage;

namespace velnoris {

// BITMAPINFOHEADER followed by the pixel rows: the device-independent bitmap that a bitmap
// file and a metafile's bitmap records both carry. Transparent pixels come out black: draw
// onto an opaque background first.
std::string Dib24(const QImage& image);

// A .bmp file: BITMAPFILEHEADER, then Dib24(image).
std::string BmpFile(const QImage& image);

}  // namespace velnoris
