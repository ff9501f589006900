// The chart drawing: traces in their lanes and colours, stairs, hidden series, the envelope of
// long series against drawing every point, the points a zoomed paint reads, the legend layout,
// the axis labels, and drawing on a device other than an image.
#include <QBuffer>
#include <QPicture>
#include <QPrinter>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <iterator>

#include "tests/ui/chart/capture_fill.h"
#include "ui/chart/axis_ticks.h"
#include "ui/chart/chart_renderer.h"
#include "series/system_colors.h"

using namespace velnoris::chart;
using velnoris::series::ChartSeries;

namespace {

// Paints one chart over a whole new black image and hands back the pixels, while the layout and
// ranges come back through frame. The format has no transparency, so a pixel can be compared by
// its 24 colour bits.
QImage Render(const ChartSeries& series, const ChartViewState& view, QSize size, ChartFrame* frame,
              const RenderOptions& options = {}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  RenderChart(painter, image.rect(), series, view, frame, options);
  return image;
}

// Colours in the store carry red in the lowest byte, the reverse of QRgb. The shift binds tighter
// than the mask, so each part is shifted first: 0x00800000 gives qRgb(0, 0, 128), a navy. The top
// byte is dropped, so a system colour index has to be resolved before it gets here.
QRgb RgbOf(uint32_t bgr) { return qRgb(bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16 & 0xFF); }

// Counts exact matches only, so a blended shade of the colour does not count. The area is first
// clipped to the image, and one wholly outside gives 0. Both sides are masked to 24 bits, which
// lets callers pass a colour with or without its alpha byte.
int Count(const QImage& image, const QRect& area, QRgb color) {
  int n = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
  return n;
}

// Pixels of `color` in a that have no pixel of that colour within one pixel in b.
int Unmatched(const QImage& a, const QImage& b, const QRect& area, QRgb color) {
  // The check runs one way only: extra pixels in b go unseen, so callers that want equality call
  // it twice with the images swapped. It also returns 0 when a holds none of the colour.
  // Neighbours outside b are skipped, but the area itself must lie inside a.
  int missing = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      if ((a.pixel(x, y) & 0xFFFFFF) != (color & 0xFFFFFF)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx)
          near = b.valid(x + dx, y + dy) && (b.pixel(x + dx, y + dy) & 0xFFFFFF) == (color & 0xFFFFFF);
      missing += !near;
    }
  return missing;
}

// Rows a value range covers in a painted frame.
int RowOf(const ChartFrame& f, double y) {
  // Values grow upwards and rows downwards, so y.min lands on the bottom row of the plot. At 0.01
  // units per pixel, a value 0.5 above y.min is 50 rows higher up. The frame must come from a
  // render that had ranges.
  return static_cast<int>(std::lround(f.plot.bottom() - (y - f.y.min) / f.UnitsPerPixel()));
}

// Channel 0 (lime) in lane 2 at 0.5, channel 64 (blue) in lane 1 switching every 10 s.
void TwoInputs(ChartSeries& series, int seconds) {
  const double start = test_support::CaptureStart();
  for (int c : {0, 64}) {
    series[c].Visible = true;
    // The literals are split after \xE9 because a hex escape takes in every hex digit that
    // follows, and the next letter, e, is one. The single byte 0xE9 is the Latin-1 e with an acute
    // accent that the SVG test looks for.
    series[c].Title = c == 0 ? "Entr\xE9" "e_A1" : "Entr\xE9" "e_D1";
    series[c].Color = c == 0 ? test_support::kLime : test_support::kBlue;
    series[c].MarkChanged();
  }
  // Both ends are included, so 60 seconds give 61 points on each input, one second apart. Times
  // are in days, hence the division by 86400.
  for (int s = 0; s <= seconds; ++s) {
    const double t = start + s / 86400.0;
    // Integer division groups the seconds by ten: 0 to 9 are low, 10 to 19 high, 20 to 29 low
    // again. The 1 added puts the result in lane 1.
    series[64].Add(t, 1 + test_support::DrawingLevel((s / 10) % 2 == 1), test_support::kBlue);
    series[0].Add(t, 2.5, test_support::kLime);
  }
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The class has no fields: each test fills its own series, so the tests do
// not depend on their order.
class ChartRenderTest : public QObject {
  Q_OBJECT

 private slots:
  void tracesInTheirLanesAndColours() {
    ChartSeries series;
    test_support::FillLikeCapture(series, 300, 0.1);
    ChartFrame frame;
    const QImage image = Render(series, {}, {1280, 720}, &frame);
    QVERIFY(frame.hasRanges);
    for (int channel : {0, 1, 5, 63, 64, 100, 127}) {
      const int lane = test_support::LaneOf(channel);
      // Strictly inside the lane: the rows of lane + 0.15 to lane + 0.85 for analog values, the
      // two levels for digital ones.
      const bool digital = channel >= 64;
      // The larger value gives the upper, smaller row number. For a digital channel in lane 3 the
      // band runs from 3.9 down to 3.01, for an analog one from 3.85 down to 3.15.
      const int top = RowOf(frame, lane + (digital ? 0.9 : 0.85));
      const int bottom = RowOf(frame, lane + (digital ? 0.01 : 0.15));
      const QRect band(frame.plot.left(), std::min(top, bottom), frame.plot.width(), std::abs(bottom - top) + 1);
      const QRgb own = RgbOf(test_support::PaletteColor(channel));
      QVERIFY2(Count(image, band, own) > frame.plot.width() / 2, qPrintable(QString::number(channel)));
      for (int other : {channel - 1, channel + 1}) {
        // A neighbour that does not exist, or that shares this channel's colour, proves nothing
        // when its pixels are counted.
        if (other < 0 || other > 127 || test_support::PaletteColor(other) == test_support::PaletteColor(channel)) continue;
        if (channel >= 64 && other < 64) continue;  // lane 64's analog neighbour may reach in
        // The first and last rows of the band are trimmed, so a neighbour touching the edge
        // through rounding is not taken for one that strays into the lane.
        QCOMPARE(Count(image, band.adjusted(0, 1, 0, -1), RgbOf(test_support::PaletteColor(other))), 0);
      }
    }
  }

  // One value or time the axes cannot hold (a damaged file) is left out of the scale: the
  // ranges come from the other points, which stay drawn in their lanes.
  void hugeValuesAndTimesLeaveTheScaleToTheOthers_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("envelope");
    // Half a second between samples 30 and 31, so in the value rows the time is ordinary and only
    // the value is extreme.
    const double inRange = test_support::CaptureStart() + 30.5 / 86400.0;
    for (bool envelope : {true, false}) {
      const char* mode = envelope ? " (envelope)" : " (every point)";
      // The extremes are finite doubles, so a test for infinity or NaN alone would let them
      // through to the scale. Each of the four is drawn both with the envelope and point by point,
      // which makes eight rows.
      QTest::newRow(qPrintable(QStringLiteral("value 1e308") + mode)) << inRange << 1e308 << envelope;
      QTest::newRow(qPrintable(QStringLiteral("value -1e308") + mode)) << inRange << -1e308 << envelope;
      QTest::newRow(qPrintable(QStringLiteral("time 1e300") + mode)) << 1e300 << 2.5 << envelope;
      QTest::newRow(qPrintable(QStringLiteral("time -1e300") + mode)) << -1e300 << 2.5 << envelope;
    }
  }
  void hugeValuesAndTimesLeaveTheScaleToTheOthers() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, envelope);
    ChartSeries series;
    TwoInputs(series, 60);
    series[0].Add(x, y, test_support::kLime);
    ChartFrame frame;
    RenderOptions options;
    options.useEnvelope = envelope;
    const QImage image = Render(series, {}, {1280, 720}, &frame, options);
    QVERIFY(frame.hasRanges);
    const double start = test_support::CaptureStart();
    // The samples span 60 seconds and the upper limit leaves one second of room. The 1e-9 days
    // allowed at the lower end is under a tenth of a millisecond.
    QVERIFY2(frame.x.min >= start - 1e-9 && frame.x.max <= start + 61.0 / 86400.0,
             qPrintable(QStringLiteral("%1 .. %2").arg(frame.x.min, 0, 'g', 17).arg(frame.x.max, 0, 'g', 17)));
    QVERIFY2(frame.y.min >= 0.5 && frame.y.max <= 3.5,
             qPrintable(QStringLiteral("%1 .. %2").arg(frame.y.min).arg(frame.y.max)));
    // Ranges asked for without drawing must leave out the same point as the painted frame did.
    const ChartRanges automatic = AutomaticRanges(series);
    QCOMPARE(automatic.x.min, frame.x.min);
    QVERIFY(automatic.y.max <= 3.5 && automatic.y.min >= 0.5);
    // The lime trace at 2.5 crosses the plot.
    const int row = RowOf(frame, 2.5);
    QVERIFY(Count(image, QRect(frame.plot.left(), row - 1, frame.plot.width(), 3), RgbOf(test_support::kLime)) >
            frame.plot.width() / 2);
  }

  void digitalSeriesDrawsStairs() {
    ChartSeries series;
    TwoInputs(series, 60);
    ChartFrame frame;
    const QImage image = Render(series, {}, {900, 600}, &frame);
    // Rows just at the two levels of the digital trace. The high level has the smaller row number,
    // so off is greater than on.
    const int off = RowOf(frame, 1.01), on = RowOf(frame, 1.9);
    const QRgb blue = RgbOf(test_support::kBlue);
    int risers = 0;
    for (int x = frame.plot.left(); x <= frame.plot.right(); ++x) {
      int lit = 0, between = 0;
      for (int y = frame.plot.top(); y <= frame.plot.bottom(); ++y) {
        if ((image.pixel(x, y) & 0xFFFFFF) != (blue & 0xFFFFFF)) continue;
        ++lit;
        // Counts only rows strictly between the levels. With on at row 300 and off at row 400, a
        // full riser lights 99 of them, which is off - on - 1; a sloping line would spread those
        // rows over several columns and light fewer in each.
        between += y > on && y < off;
      }
      QVERIFY2(lit > 0, qPrintable(QString::number(x)));  // a stair trace is never interrupted
      if (between == 0) continue;
      // A riser: the whole step at one column, nothing sloping.
      QCOMPARE(between, off - on - 1);
      ++risers;
    }
    // The level changes at 10, 20, 30, 40, 50 and 60 seconds, the sixth on the very last point, so
    // five risers are enough. The upper limit of 12 allows each of the six to be two columns wide.
    QVERIFY2(risers >= 5 && risers <= 6 * 2, qPrintable(QString::number(risers)));  // 5 switches
    // The analog input sits on its row.
    QVERIFY(Count(image, QRect(frame.plot.left(), RowOf(frame, 2.5), frame.plot.width(), 1),
                  RgbOf(test_support::kLime)) >= frame.plot.width() - 2);
  }

  void hiddenSeriesNotDrawnNorListed() {
    ChartSeries series;
    TwoInputs(series, 60);
    // The hidden input takes its times from input 0 and sits a lane higher at 3.5. If it counted
    // towards the range, y.max would pass the limit of 3.0 checked below.
    for (int s = 0; s <= 60; ++s) series[1].Add(series[0].Point(static_cast<std::size_t>(s)).x, 3.5, test_support::kRed);
    series[1].Title = "Entr\xE9" "e_A2";
    series[1].Color = test_support::kRed;
    series[1].Visible = false;
    ChartFrame frame;
    const QImage image = Render(series, {}, {900, 600}, &frame);
    QCOMPARE(Count(image, image.rect(), RgbOf(test_support::kRed)), 0);
    QCOMPARE(frame.legendTotal, 2);
    QCOMPARE(frame.legendShown, 2);
    QCOMPARE(frame.entries[0].channel, 0);
    QCOMPARE(frame.entries[1].channel, 64);
    // Its values do not stretch the automatic range either.
    QVERIFY(frame.y.max < 3.0);
    // The same data is drawn again with only the flag changed, which shows that the missing red
    // came from hiding and not from the points.
    series[1].Visible = true;
    const QImage shown = Render(series, {}, {900, 600}, &frame);
    QVERIFY(Count(shown, frame.plot, RgbOf(test_support::kRed)) > 100);
    QCOMPARE(frame.legendTotal, 3);
  }

  void envelopeLightsTheSamePixels_data() {
    QTest::addColumn<bool>("stairs");
    QTest::newRow("line") << false;
    QTest::newRow("stairs") << true;
  }
  void envelopeLightsTheSamePixels() {
    QFETCH(bool, stairs);
    ChartSeries series;
    velnoris::series::Series& s = series[stairs ? 64 : 0];
    s.Visible = true;
    s.Stairs = stairs;
    s.Color = test_support::kRed;
    // A fixed seed makes the series the same on every run, so a failure can be repeated.
    uint32_t random = 7;
    const double start = test_support::CaptureStart();
    double level = 0.5;
    for (int i = 0; i < 100000; ++i) {
      // Unsigned 32-bit arithmetic wraps on overflow with a defined result, and the generator
      // relies on that.
      random = random * 1664525u + 1013904223u;
      // Dropping the low 8 bits leaves 24, and dividing by 2 to the power 24 gives a value from 0
      // up to but not including 1.
      const double noise = static_cast<double>(random >> 8) / 16777216.0;
      if (stairs) level = noise < 0.02 ? 1.0 - level : level;
      // The line case stays between 0.1 and 0.9: a slow sine of 0.3 either way around 0.5, plus
      // noise of at most 0.1 either way.
      double y = stairs ? level : 0.5 + 0.3 * std::sin(i / 3000.0) + 0.2 * (noise - 0.5);
      // Hits indices 0, 7919, 15838 and so on up to 95028, 13 spikes in all. With 100000 points on
      // at most 1280 columns, each spike shares its column with dozens of ordinary points, where
      // thinning could lose it.
      if (i % 7919 == 0) y += 3.0;  // lone spikes must survive the envelope
      s.Add(start + i * 0.001 / 86400.0, y, test_support::kRed);
    }
    ChartFrame envelopeFrame, everyFrame;
    const QImage envelope = Render(series, {}, {1280, 720}, &envelopeFrame);
    const QImage every = Render(series, {}, {1280, 720}, &everyFrame, RenderOptions{false, false});
    // The pixel comparisons use the same coordinates in both images, so they mean nothing unless
    // the plots coincide.
    QCOMPARE(envelopeFrame.plot, everyFrame.plot);
    const QRgb red = RgbOf(test_support::kRed);
    const int lit = Count(every, everyFrame.plot, red);
    // Two blank plots would also match each other, so the reference must hold a real trace first.
    QVERIFY(lit > 1000);
    QCOMPARE(Unmatched(envelope, every, everyFrame.plot, red), 0);
    QCOMPARE(Unmatched(every, envelope, everyFrame.plot, red), 0);
    // Every lone spike reaches its top.
    for (std::size_t i = 0; i < s.Count(); i += 7919) {
      const velnoris::series::SeriesPoint& p = s.Point(i);
      // Turns the spike's time into a column as RowOf turns a value into a row. The 3 by 3 patch
      // around the result then absorbs one pixel of rounding in each direction.
      const int column = everyFrame.plot.left() +
                         static_cast<int>(std::lround((p.x - everyFrame.x.min) / everyFrame.DaysPerPixel()));
      QVERIFY2(Count(envelope, QRect(column - 1, RowOf(everyFrame, p.y) - 1, 3, 3), red) > 0,
               qPrintable(QString::number(i)));
    }
  }

  void parallelBandsMatchOnePainter() {
    ChartSeries series;
    test_support::FillLikeCapture(series, 3000, 0.1);
    ChartFrame a, b;
    const QImage bands = Render(series, {}, {1280, 720}, &a);
    // Only the options differ from the render above, so any difference comes from how the work is
    // split. The comparison below allows one pixel of displacement and is made both ways, to catch
    // both missing and extra pixels.
    const QImage single = Render(series, {}, {1280, 720}, &b, RenderOptions{true, false});
    QCOMPARE(a.plot, b.plot);
    for (int c : {0, 1, 2, 3, 4, 5}) {
      const QRgb color = RgbOf(test_support::PaletteColor(c));
      QCOMPARE(Unmatched(bands, single, a.plot, color), 0);
      QCOMPARE(Unmatched(single, bands, a.plot, color), 0);
    }
  }

  // Traces written straight into an image's pixels, against the painter's own lines (a clip on
  // the painter keeps the traces with it), sparse and dense, lines and stairs.
  // At a device pixel ratio of 2 the chart is the scale-1 chart at twice the size: the grid,
  // the wall's frame and the traces two pixels wide, in the same places (text aside, which is
  // drawn at the finer resolution).
  void highDpiRenderIsTheScaledRender() {
    ChartSeries series;
    TwoInputs(series, 120);
    ChartFrame one, two;
    const QImage single = Render(series, {}, {640, 400}, &one);
    QImage doubled(1280, 800, QImage::Format_RGB32);
    // With the ratio set before the painter opens, the painter sees a surface of 640 by 400 backed
    // by 1280 by 800 pixels, so the same chart rectangle fills it.
    doubled.setDevicePixelRatio(2.0);
    doubled.fill(Qt::black);
    {
      QPainter painter(&doubled);
      RenderChart(painter, QRect(0, 0, 640, 400), series, {}, &two);
    }
    QCOMPARE(two.plot, one.plot);
    doubled.setDevicePixelRatio(1.0);
    // Fast transformation repeats the nearest pixel, turning each one into a 2 by 2 block. Smooth
    // scaling would blend the edges into shades that an exact colour count misses.
    const QImage scaled = single.scaled(1280, 800, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QRect plot(one.plot.topLeft() * 2, one.plot.size() * 2);
    for (const QRgb color : {RgbOf(test_support::kLime), RgbOf(test_support::kBlue), qRgb(192, 192, 192)}) {
      const int want = Count(scaled, plot, color), got = Count(doubled, plot, color);
      QVERIFY2(want > 500, qPrintable(QString::number(want)));
      // The amount may differ by just under a fifth: for 1000 expected pixels, 801 to 1199 pass.
      // The position is stricter, with at most 1 in 50 (20 of 1000) lacking a match within a
      // pixel.
      QVERIFY2(got > want * 8 / 10 && got < want * 12 / 10,
               qPrintable(QStringLiteral("%1 pixels of %2 at scale 2, %3 scaled").arg(got).arg(color, 0, 16).arg(want)));
      QVERIFY(Unmatched(doubled, scaled, plot, color) <= want / 50);
      QVERIFY(Unmatched(scaled, doubled, plot, color) <= want / 50);
    }
  }

  void imagePixelsMatchThePainter_data() {
    QTest::addColumn<int>("points");
    // The three sizes set the number of points against an image 1280 columns wide: several columns
    // per point, about one point per column, and at least 15 points per column.
    QTest::newRow("sparse") << 300;
    QTest::newRow("about_one_per_column") << 1001;
    QTest::newRow("envelope") << 20000;
  }
  void imagePixelsMatchThePainter() {
    QFETCH(int, points);
    ChartSeries series;
    test_support::FillLikeCapture(series, points, 0.01);
    ChartFrame direct, painted;
    const QImage pixels = Render(series, {}, {1280, 720}, &direct, RenderOptions{true, false});
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
      QPainter painter(&image);
      // The clip is the whole image, so it cuts nothing away. It is there only to change the way
      // the traces are drawn.
      painter.setClipRect(image.rect());
      RenderChart(painter, image.rect(), series, {}, &painted, RenderOptions{true, false});
    }
    QCOMPARE(direct.plot, painted.plot);
    for (int c = 0; c < 6; ++c) {
      const QRgb color = RgbOf(test_support::PaletteColor(c));
      QVERIFY(Count(pixels, direct.plot, color) > 1000);
      QCOMPARE(Unmatched(pixels, image, direct.plot, color), 0);
      QCOMPARE(Unmatched(image, pixels, direct.plot, color), 0);
    }
  }

  void zoomedPaintReadsOnlyTheShownPoints() {
    ChartSeries series;
    velnoris::series::Series& s = series[3];
    s.Visible = true;
    const double start = test_support::CaptureStart();
    // The values cycle through seven levels from 0.5 to 0.8, so they all fit the zoomed range of 0
    // to 1 set below.
    for (int i = 0; i < 100000; ++i) s.Add(start + i / 86400.0, 0.5 + (i % 7) * 0.05, test_support::kRed);
    ChartFrame frame;
    Render(series, {}, {1000, 600}, &frame, RenderOptions{true, false});
    QVERIFY(frame.pointsVisited >= 100000);
    ChartViewState view;
    view.zoomed = true;
    // Both ends are sample times, so indices 50000 to 50099 are shown, exactly 100 points.
    view.x = {s.Point(50000).x, s.Point(50099).x};
    view.y = {0.0, 1.0};
    // The frame is used again after a render that visited at least 100000 points, so the limit
    // below also requires the count to start afresh with each render.
    const QImage image = Render(series, view, {1000, 600}, &frame, RenderOptions{true, false});
    // The hundred shown points are read to find their values and again to draw them, with the
    // two neighbours that join the trace to the edges.
    QVERIFY2(frame.pointsVisited <= 2 * 100 + 4, qPrintable(QString::number(frame.pointsVisited)));
    QVERIFY(Count(image, frame.plot, RgbOf(test_support::kRed)) > 100);
  }

  void legendOfAllInputsFitsInOrder() {
    ChartSeries series;
    test_support::FillLikeCapture(series, 10, 1.0);
    ChartFrame frame;
    Render(series, {}, {1280, 720}, &frame);
    QCOMPARE(frame.legendTotal, 128);
    QCOMPARE(frame.legendShown, 128);
    QVERIFY(frame.target.contains(frame.legend));
    // The legend takes its own space beside the plot; an overlap would hide traces and confuse
    // clicks on the two.
    QVERIFY(!frame.legend.intersects(frame.plot));
    for (int i = 0; i < 128; ++i) {
      const LegendEntry& e = frame.entries[static_cast<std::size_t>(i)];
      QCOMPARE(e.channel, i);
      QVERIFY(frame.legend.contains(e.box));
      if (i > 0) QVERIFY(!e.box.intersects(frame.entries[static_cast<std::size_t>(i - 1)].box));
      // The hit test must lead back from a box to its channel. Index and channel agree here only
      // because all 128 inputs are listed from the first.
      QCOMPARE(frame.LegendChannelAt(e.box.center()), i);
    }
  }

  void smallLegendScrolls() {
    ChartSeries series;
    test_support::FillLikeCapture(series, 10, 1.0);
    ChartFrame frame;
    ChartViewState view;
    Render(series, view, {640, 300}, &frame);
    QVERIFY(frame.legendShown > 0 && frame.legendShown < 128);
    QCOMPARE(frame.entries[0].channel, 0);
    view.legendFirst = 10;
    Render(series, view, {640, 300}, &frame);
    QCOMPARE(frame.legendFirst, 10);
    QCOMPARE(frame.entries[0].channel, 10);
    // The start is pulled back until the last window is full: if 20 entries fitted, 1000 would
    // become 108. The first entry plus the number shown then makes 128.
    view.legendFirst = 1000;  // kept in range: the last window
    Render(series, view, {640, 300}, &frame);
    QCOMPARE(frame.legendFirst + frame.legendShown, 128);
  }

  void timeLabels() {
    QCOMPARE(FormatChartTime(velnoris::DaysFromLocalDateTime({2024, 3, 12, 14, 5, 9, 0})),
             std::string("12/03/24-14:05:09"));
    // The 999 milliseconds are cut off, not rounded: 5.999 seconds is still shown as 05.
    QCOMPARE(FormatChartTime(velnoris::DaysFromLocalDateTime({2001, 1, 2, 3, 4, 5, 999})),
             std::string("02/01/01-03:04:05"));
    const double t = velnoris::DaysFromLocalDateTime({2024, 3, 12, 14, 5, 9, 0});
    // Half a second over a wide axis: the increment stays one second.
    const Ticks fine = TimeTicks({t, t + 0.5 * kSecondInDays}, 1000, 100);
    QVERIFY(std::abs(fine.step - kSecondInDays) < 1e-15);
    const Ticks day = TimeTicks({t, t + 1.0}, 1000, 110);
    // The step in days times 1000 pixels per day is the gap between labels. At least 110 pixels
    // means a step of at least 0.11 day, about 2 hours 38 minutes. The 1e-9 covers rounding.
    QVERIFY(day.count >= 2 && day.step * 1000 >= 110 * 1.0 - 1e-9);
    QVERIFY(day.first >= t && day.At(day.count - 1) <= t + 1.0);
    // Labels fall on whole multiples of the increment: on the hour here.
    const velnoris::LocalDateTime first = velnoris::LocalDateTimeFromDays(day.first);
    QCOMPARE(first.minute, 0);
    QCOMPARE(first.second, 0);
  }

  void valueLabels() {
    // At 20 pixels per label, 680 pixels hold 34 steps, and 127.89 / 34 is about 3.76, which is
    // raised to a round 5. The first multiple of 5 inside the range is 5, so the third label is
    // 15.
    const Ticks lanes = ValueTicks({1.01, 128.9}, 680, 20);
    QCOMPARE(lanes.step, 5.0);
    QCOMPARE(lanes.first, 5.0);
    QCOMPARE(ValueDecimals(lanes.step), 0);
    QCOMPARE(FormatChartValue(lanes.At(2), 0), std::string("15"));
    const Ticks small = ValueTicks({0.0, 1e-3}, 500, 20);
    // Here 25 steps fit, and 0.001 / 25 is 0.00004. The step is raised to a round value that needs
    // five decimals.
    QCOMPARE(ValueDecimals(small.step), 5);
    // A tiny negative left by rounding must not show a minus sign, as plain formatting to two
    // decimals would ("-0.00").
    QCOMPARE(FormatChartValue(-1e-18, 2), std::string("0.00"));
  }

  void systemColours_data() {
    QTest::addColumn<uint32_t>("stored");
    QTest::addColumn<uint32_t>("drawn");
    // Both columns hold blue, green and red from high byte to low. A stored value with the top bit
    // set is an index into the system colours, not a colour, and an index outside the table gives
    // black.
    QTest::newRow("plain red") << 0x000000FFu << 0x000000FFu;
    QTest::newRow("scroll bar") << 0x80000000u << 0x00C0C0C0u;
    QTest::newRow("window") << 0x80000005u << 0x00FFFFFFu;
    QTest::newRow("active caption") << 0x80000002u << 0x00800000u;
    QTest::newRow("button face") << 0x8000000Fu << 0x00C0C0C0u;
    QTest::newRow("tooltip background") << 0x80000018u << 0x00E1FFFFu;
    QTest::newRow("unknown index") << 0x800000FFu << 0x00000000u;
  }
  void systemColours() {
    QFETCH(uint32_t, stored);
    QFETCH(uint32_t, drawn);
    QCOMPARE(velnoris::series::ResolveColorBgr(stored), drawn);
  }

  void systemColourPointsDrawnFromTheTable() {
    ChartSeries series;
    TwoInputs(series, 30);
    for (std::size_t i = 0; i < series[0].Count(); ++i) {
      // The point is copied before it is deleted, since its time and value are needed to add it
      // again. The loop reaches every point only if Add puts the new one back at index i, in time
      // order.
      const velnoris::series::SeriesPoint p = series[0].Point(i);
      series[0].DeleteAt(i);
      series[0].Add(p.x, p.y, 0x80000002u);  // active caption: navy
    }
    ChartFrame frame;
    const QImage image = Render(series, {}, {800, 500}, &frame);
    // The series colour is still lime, so navy pixels can only come from the colour stored with
    // each point, after the index is resolved.
    QVERIFY(Count(image, frame.plot, qRgb(0, 0, 128)) >= frame.plot.width() - 2);
  }

  void drawsOnARecordingDevice() {
    ChartSeries series;
    TwoInputs(series, 60);
    QPicture picture;
    ChartFrame frame;
    {
      QPainter painter(&picture);
      RenderChart(painter, QRect(0, 0, 800, 500), series, {}, &frame);
    }
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
      QPainter painter(&image);
      // The first painter is closed by its block before this point, because a recording is
      // complete only when its painter has ended.
      painter.drawPicture(0, 0, picture);
    }
    QVERIFY(frame.hasRanges);
    QVERIFY(Count(image, frame.plot, RgbOf(test_support::kLime)) >= frame.plot.width() / 2);
    QVERIFY(Count(image, frame.plot, RgbOf(test_support::kBlue)) >= frame.plot.width() / 2);
    QVERIFY(Count(image, frame.legend, qRgb(192, 192, 192)) > frame.legend.width() * frame.legend.height() / 2);
  }

  // On an image the gridlines, tick marks and the wall's frame are filled cells: the pixels
  // the lines light that a recording (which keeps lines) gives once played back.
  void axisLinesOnImagesLightTheLinesPixels() {
    ChartSeries series;
    TwoInputs(series, 120);
    ChartFrame frame;
    const QImage filled = Render(series, {}, {640, 400}, &frame);
    QPicture picture;
    {
      QPainter painter(&picture);
      RenderChart(painter, QRect(0, 0, 640, 400), series, {});
    }
    QImage lines(640, 400, QImage::Format_RGB32);
    lines.fill(Qt::black);
    {
      QPainter painter(&lines);
      painter.drawPicture(0, 0, picture);
    }
    const QRgb silver = qRgb(192, 192, 192), grey = qRgb(128, 128, 128);
    const QRgb traces[] = {RgbOf(test_support::kLime), RgbOf(test_support::kBlue)};
    int silverPixels = 0, differences = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 640; ++x) {
        const QRgb a = filled.pixel(x, y) & 0xFFFFFF, b = lines.pixel(x, y) & 0xFFFFFF;
        // Traces are drawn into an image's pixels, to within one of the painter's.
        if (std::any_of(std::begin(traces), std::end(traces), [&](QRgb t) { return (t & 0xFFFFFF) == a || (t & 0xFFFFFF) == b; }))
          continue;
        // Adds one for each of the two colours that just one of the images has at this pixel, so
        // silver against grey counts twice.
        for (const QRgb c : {silver, grey}) differences += (a == (c & 0xFFFFFF)) != (b == (c & 0xFFFFFF));
        silverPixels += a == (silver & 0xFFFFFF);
      }
    }
    // Requires more silver than two full rows of the plot, so that a drawing without gridlines
    // cannot pass as equal.
    QVERIFY2(silverPixels > 2 * frame.plot.width(), qPrintable(QString::number(silverPixels)));
    QCOMPARE(differences, 0);
  }

  // At scale 2 the wall's frame covers the wall's outer cells, two pixels wide, as the scaled
  // scale-1 drawing has it.
  void highDpiWallFrameOnTheWallsCells() {
    ChartSeries series;
    TwoInputs(series, 120);
    ChartFrame one;
    const QImage single = Render(series, {}, {640, 400}, &one);
    QImage doubled(1280, 800, QImage::Format_RGB32);
    doubled.setDevicePixelRatio(2.0);
    doubled.fill(Qt::black);
    {
      QPainter painter(&doubled);
      RenderChart(painter, QRect(0, 0, 640, 400), series, {});
    }
    doubled.setDevicePixelRatio(1.0);
    const QImage scaled = single.scaled(1280, 800, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The wall's frame lies one pixel outside the plot on each side, so the wall is the plot grown
    // by one.
    const QRect wall = one.plot.adjusted(-1, -1, 1, 1);
    const QRect outer(wall.topLeft() * 2, wall.size() * 2);
    int differences = 0;
    // The top and left sides, where no trace reaches.
    for (int x = outer.left(); x <= outer.right(); ++x)
      for (int y = outer.top() - 1; y <= outer.top() + 2; ++y) differences += doubled.pixel(x, y) != scaled.pixel(x, y);
    // Compares four columns: one outside the frame, its two, and one inside, so a shifted or
    // thicker frame shows up. The lowest 40 rows, 20 at scale 1, are left out.
    for (int y = outer.top(); y <= outer.bottom() - 40; ++y)
      for (int x = outer.left() - 1; x <= outer.left() + 2; ++x) differences += doubled.pixel(x, y) != scaled.pixel(x, y);
    QCOMPARE(differences, 0);
  }

  void drawsOnVectorDevices() {
    ChartSeries series;
    TwoInputs(series, 60);
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(QSize(800, 500));
    generator.setViewBox(QRect(0, 0, 800, 500));
    ChartFrame frame;
    {
      QPainter painter(&generator);
      RenderChart(painter, QRect(0, 0, 800, 500), series, {}, &frame);
    }
    // Read only after the painter's block has closed, as the generator writes its document out
    // when painting ends.
    const QString text = QString::fromUtf8(svg.data());
    QVERIFY(frame.hasRanges);
    QVERIFY(text.contains(QStringLiteral("Entrée_D1")));        // legend titles as text
    QVERIFY(text.contains(QStringLiteral("12/03/24-14:05:")));  // time labels
    QVERIFY(text.contains(QStringLiteral("polyline")));         // traces as lines
    QVERIFY(text.contains(QStringLiteral("#00ff00"), Qt::CaseInsensitive));

    // The directory and the PDF in it are removed when dir goes out of scope, so it has to outlive
    // the size check at the end.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("chart.pdf")));
    {
      QPainter painter(&printer);
      // The printer's page is measured in its own fine pixels, so the chart rectangle is taken
      // from the painter and not given as a window size.
      RenderChart(painter, painter.viewport(), series, {}, &frame);
    }
    QVERIFY(frame.hasRanges);
    // Sizes follow the resolution: the plot takes the page as it takes a window.
    QVERIFY(frame.plot.width() > frame.target.width() / 2);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("chart.pdf"))).size() > 1000);
  }

  void emptyChartDrawsFrameOnly() {
    ChartSeries series;
    ChartFrame frame;
    const QImage image = Render(series, {}, {400, 300}, &frame);
    // Without points there are no ranges, yet the layout is still filled in: the plot rectangle is
    // used below to find the wall.
    QVERIFY(!frame.hasRanges);
    QCOMPARE(frame.legendTotal, 0);
    QVERIFY(frame.legend.isEmpty());
    QCOMPARE(image.pixel(frame.plot.center()) & 0xFFFFFF, 0xFFFFFFu);  // the white back wall
    QCOMPARE(image.pixel(5, 150) & 0xFFFFFF, 0x808080u);              // the grey back colour
  }
};

// Supplies main with the application object that drawing text needs. The moc output is included
// after it because a Q_OBJECT class defined in a source file needs its generated code in the same
// unit.
QTEST_MAIN(ChartRenderTest)
#include "tst_chart_render.moc"
