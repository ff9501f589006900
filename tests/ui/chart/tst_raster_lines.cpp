// One-pixel lines written into an image's pixels: which pixels they light, that a clip only cuts
// (drawing in bands gives the same pixels as drawing at once), and lines that cannot be drawn.
#include <QImage>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ui/chart/raster_lines.h"

namespace velnoris::chart {
namespace {

// The lines take colours with red in the lowest byte, while QRgb has blue there and alpha on top.
// Comparing with kRed therefore also checks the conversion.
constexpr uint32_t kRedBgr = 0x0000FF;
constexpr QRgb kRed = 0xFFFF0000u;

QImage Blank(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

int Lit(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == kRed;
  return n;
}

TEST(RasterLines, ShallowLineLightsOnePixelPerColumnEndsIncluded) {
  QImage image = Blank(20, 10);
  RasterLines lines(image, QPoint(0, 0), image.rect());
  // Pixel centres lie at .5, so the line runs from pixel (2, 1) to pixel (11, 4): 10 columns with
  // both ends included.
  lines.Line(QPointF(2.5, 1.5), QPointF(11.5, 4.5), kRedBgr);
  EXPECT_EQ(Lit(image), 10);
  EXPECT_EQ(image.pixel(2, 1), kRed);
  EXPECT_EQ(image.pixel(11, 4), kRed);
  // With 10 lit pixels in total, one in each of these columns leaves no gap, no doubled step and
  // nothing lit elsewhere.
  for (int x = 2; x <= 11; ++x) {
    int inColumn = 0;
    for (int y = 0; y < 10; ++y) inColumn += image.pixel(x, y) == kRed;
    EXPECT_EQ(inColumn, 1) << "column " << x;
  }
}

TEST(RasterLines, StraightRunsAndShift) {
  QImage image = Blank(20, 10);
  // The offset (3, 2) is added to the coordinates of lines and fills, while the clip is already in
  // image pixels.
  RasterLines lines(image, QPoint(3, 2), image.rect());
  lines.Line(QPointF(0.5, 0.5), QPointF(0.5, 5.5), kRedBgr);  // column 3, rows 2 to 7
  lines.Fill(5, 0, 9, 0, kRedBgr);                             // row 2, columns 8 to 12
  EXPECT_EQ(Lit(image), 6 + 5);
  for (int y = 2; y <= 7; ++y) EXPECT_EQ(image.pixel(3, y), kRed);
  for (int x = 8; x <= 12; ++x) EXPECT_EQ(image.pixel(x, 2), kRed);
}

TEST(RasterLines, BandsLightWhatOneClipLights) {
  // The seed is fixed, and coordinates from -30 to 130 go past the 100 pixel image on every side,
  // so segments may start outside, end outside or cross the clip.
  std::mt19937 random(5);
  std::uniform_real_distribution<double> coordinate(-30.0, 130.0);
  std::vector<std::pair<QPointF, QPointF>> segments;
  for (int i = 0; i < 400; ++i)
    segments.emplace_back(QPointF(coordinate(random), coordinate(random)),
                          QPointF(coordinate(random), coordinate(random)));
  const QRect clip(10, 10, 80, 80);
  QImage whole = Blank(100, 100), banded = Blank(100, 100);
  RasterLines once(whole, QPoint(0, 0), clip);
  for (const auto& [a, b] : segments) once.Line(a, b, kRedBgr);
  const RasterLines all(banded, QPoint(0, 0), clip);
  for (int top = 10; top < 90; top += 7) {
    // The 80 rows are cut into bands of 7; the last one starts at 87 and has only 90 - 87 = 3
    // rows.
    RasterLines band = all.Clipped(QRect(10, top, 80, std::min(7, 90 - top)));
    // Each band gets every segment with its full ends. If clipping moved the start of a line and
    // its stepping with it, pixels would shift where two bands meet.
    for (const auto& [a, b] : segments) band.Line(a, b, kRedBgr);
  }
  // Without this check, two images left black would also compare equal.
  EXPECT_GT(Lit(whole), 1000);
  EXPECT_EQ(whole, banded);
  // Nothing outside the clip.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (!clip.contains(x, y)) {
        ASSERT_NE(whole.pixel(x, y), kRed) << x << "," << y;
      }
}

// A clip only cuts: the pixels a clipped line lights are those the whole line lights inside
// the clip, for clips of a few columns (a part of a chart drawn again) or rows, steep lines
// and shallow ones.
TEST(RasterLines, ClipOnlyCuts) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-40.0, 140.0);
  QImage full = Blank(100, 100);
  RasterLines unclipped(full, QPoint(0, 0), full.rect());
  std::vector<std::pair<QPointF, QPointF>> segments;
  for (int i = 0; i < 300; ++i) {
    segments.emplace_back(QPointF(coordinate(random), coordinate(random)),
                          QPointF(coordinate(random), coordinate(random)));
    unclipped.Line(segments.back().first, segments.back().second, kRedBgr);
  }
  for (const QRect clip : {QRect(37, 0, 3, 100), QRect(0, 61, 100, 2), QRect(90, 5, 1, 90), QRect(20, 30, 7, 9)}) {
    QImage cut = Blank(100, 100);
    RasterLines lines(cut, QPoint(0, 0), clip);
    for (const auto& [a, b] : segments) lines.Line(a, b, kRedBgr);
    int lit = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        const QRgb want = clip.contains(x, y) ? full.pixel(x, y) : Blank(1, 1).pixel(0, 0);
        ASSERT_EQ(cut.pixel(x, y), want) << x << "," << y << " in " << clip.x() << "," << clip.y();
        lit += cut.pixel(x, y) == kRed;
      }
    EXPECT_GT(lit, 0);
  }
}

TEST(RasterLines, LinesThatCannotBeDrawnLeaveThePixels) {
  QImage image = Blank(20, 10);
  RasterLines lines(image, QPoint(0, 0), image.rect());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  lines.Line(QPointF(nan, 1), QPointF(5, 5), kRedBgr);
  lines.Line(QPointF(1, 1), QPointF(inf, 5), kRedBgr);
  // 1e300 is finite but far beyond the range of an integer pixel coordinate, and converting it
  // directly would be undefined behaviour.
  lines.Line(QPointF(1, 1), QPointF(5, 1e300), kRedBgr);
  lines.Line(QPointF(-100, -100), QPointF(-50, -20), kRedBgr);  // outside the image
  EXPECT_EQ(Lit(image), 0);
}

}  // namespace
}  // namespace velnoris::chart
