// The chart drawing: layout, back wall, grid, axis labels, traces and legend. Traces are drawn
// from the points inside the shown time range only (binary search on the ascending times); a
// series with more such points than the plot has pixel columns is drawn from its per-column
// envelope, so a paint costs about the same whatever the length of the series.
#include "ui/chart/chart_renderer.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QLocale>
#include <QPaintDevice>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "ui/chart/axis_ticks.h"
#include "ui/chart/legend_layout.h"
#include "ui/chart/raster_lines.h"
#include "series/system_colors.h"
#include "ui/chart/text_cache.h"
#include "ui/chart/trace_set.h"

namespace velnoris::chart {

namespace {

const QColor kGrey(128, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

struct Metrics {
  double unit = 1.0;  // device pixels per 1/96 inch
  double margin = 0, gap = 0, tick = 0;
  double textHeight = 0, ascent = 0, timeLabelWidth = 0;
  qreal penWidth = 1.0;
};

// The widest time label's width, laid out once for each font and resolution (a frame that only
// moves the chart would spend more on it than on its new columns).
double TimeLabelWidth(const QPaintDevice* device, const QFont& font, const QFontMetricsF& fm) {
  thread_local QFont laidFont;
  thread_local int laidDpiX = -1, laidDpiY = -1;
  thread_local double width = 0;
  const int dpiX = device != nullptr ? device->logicalDpiX() : 0;
  const int dpiY = device != nullptr ? device->logicalDpiY() : 0;
  if (dpiX != laidDpiX || dpiY != laidDpiY || font != laidFont) {
    width = fm.horizontalAdvance(QStringLiteral("00/00/00-00:00:00"));
    laidFont = font;
    laidDpiX = dpiX;
    laidDpiY = dpiY;
  }
  return width;
}

Metrics MetricsOf(const QPaintDevice* device, const QFont& font, const QFontMetricsF& fm) {
  Metrics m;
  m.unit = device != nullptr && device->logicalDpiY() > 0 ? device->logicalDpiY() / 96.0 : 1.0;
  m.margin = std::round(6 * m.unit);
  m.gap = std::round(3 * m.unit);
  m.tick = std::round(3 * m.unit);
  m.textHeight = fm.height();
  m.ascent = fm.ascent();
  m.timeLabelWidth = TimeLabelWidth(device, font, fm);
  m.penWidth = m.unit > 1.5 ? std::round(m.unit) : 1.0;
  return m;
}

// The one-unit lines of the grid, the ticks and the wall's frame: one device pixel, or one unit
// of the painter where a unit covers several pixels (a high-DPI screen), as the traces are.
QPen LinePen(const QColor& color, const QPainter& painter) {
  QPen pen(color);
  if (RasterLines::ScalesUp(painter)) {
    pen.setWidthF(1.0);
    pen.setCapStyle(Qt::SquareCap);
  } else {
    pen.setCosmetic(true);
    pen.setWidth(0);
  }
  return pen;
}

// Where the painter writes an image at a whole scale, a writer of its cells clipped to `part`
// (the painter's own clip, or the whole device where it has none): fills of a few pixels on
// each of many rows go straight into the pixels instead of through the painter's spans.
std::optional<RasterLines> CellWriter(QPainter& painter, const QRect* part) {
  QImage* image = RasterLines::WritableImage(painter);
  if (image == nullptr || (part == nullptr && painter.hasClipping())) return std::nullopt;
  const int scale = RasterLines::WholeCellScale(painter);
  const QTransform& t = painter.deviceTransform();
  const QPoint shift(static_cast<int>(t.dx()) / scale, static_cast<int>(t.dy()) / scale);
  const QRect bounds(0, 0, image->width() / scale, image->height() / scale);
  const QRect cells = part != nullptr ? part->translated(shift).intersected(bounds) : bounds;
  if (!RasterLines::MayWrite(painter, QRect(cells.topLeft() * scale, cells.size() * scale))) return std::nullopt;
  return RasterLines(*image, shift, cells, scale);
}

uint32_t BgrOf(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}

// One-unit lines along the axes, each given by the cells it covers (one cell wide or high),
// in `color`. Where the painter's cells are whole squares of pixels a filled cell lights
// exactly the pixels the line does, for a fraction of the cost of the painter's line stroker;
// other devices (printer, SVG, metafiles, a recording) get lines, which they scale as lines.
// `writer`, when given, writes them (a CellWriter of the paint or of its part).
void DrawCellLines(QPainter& painter, const QRect* cells, std::size_t count, const QColor& color,
                   RasterLines* writer) {
  if (count == 0) return;
  if (writer != nullptr) {
    for (std::size_t i = 0; i < count; ++i)
      writer->Fill(cells[i].left(), cells[i].top(), cells[i].right(), cells[i].bottom(), BgrOf(color));
    return;
  }
  if (RasterLines::WholeCellScale(painter) > 0) {
    for (std::size_t i = 0; i < count; ++i) painter.fillRect(cells[i], color);
    return;
  }
  std::array<QLineF, 2 * kMaxTicks> lines;
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const QRectF c = QRectF(cells[i]).translated(0.5, 0.5);
    lines[n++] = cells[i].width() == 1 ? QLineF(c.left(), c.top(), c.left(), c.bottom() - 1)
                                       : QLineF(c.left(), c.top(), c.right() - 1, c.top());
    if (n == lines.size() || i + 1 == count) {
      painter.setPen(LinePen(color, painter));
      painter.drawLines(lines.data(), static_cast<int>(n));
      n = 0;
    }
  }
}

// Data to device pixels over the plot.
struct Mapping {
  double left = 0, bottom = 0, kx = 0, ky = 0, xmin = 0, ymin = 0;
  Mapping(const QRect& plot, AxisRange x, AxisRange y)
      : left(plot.left()), bottom(plot.bottom()),
        kx((plot.width() - 1) / (x.max - x.min)), ky((plot.height() - 1) / (y.max - y.min)),
        xmin(x.min), ymin(y.min) {}
  // Whole pixels: the centre of the pixel a value falls in is at .5.
  double Px(double x) const { return std::floor(left + 0.5 + (x - xmin) * kx); }
  double Py(double y) const { return std::floor(bottom + 0.5 - (y - ymin) * ky); }
};

// Fills that skip what lies outside `only` (a part of the target drawn again): each fill of
// the painter costs its set-up even where the clip leaves nothing of it.
struct PartFill {
  QPainter& painter;
  const QRect* only;
  void operator()(const QRect& r, const QColor& color) const {
    if (only == nullptr || r.intersects(*only)) painter.fillRect(r, color);
  }
};

// The lowered bevel around the chart and the grey back colour inside it.
void DrawBackground(const PartFill& fill, const QRect& target, const QRect& wall, const Metrics& m) {
  // Around the back wall only: the wall is filled white over its own pixels later.
  const QRect in = wall.intersected(target);
  if (in.isEmpty()) {
    fill(target, kGrey);
  } else {
    fill(QRect(target.left(), target.top(), target.width(), in.top() - target.top()), kGrey);
    fill(QRect(target.left(), in.bottom() + 1, target.width(), target.bottom() - in.bottom()), kGrey);
    fill(QRect(target.left(), in.top(), in.left() - target.left(), in.height()), kGrey);
    fill(QRect(in.right() + 1, in.top(), target.right() - in.right(), in.height()), kGrey);
  }
  const int w = std::max(1, static_cast<int>(std::lround(m.unit)));
  const QRect r = target;
  fill(QRect(r.left(), r.top(), r.width(), w), QColor(64, 64, 64));
  fill(QRect(r.left(), r.top(), w, r.height()), QColor(64, 64, 64));
  fill(QRect(r.left(), r.bottom() - w + 1, r.width(), w), kWhite);
  fill(QRect(r.right() - w + 1, r.top(), w, r.height()), kWhite);
}

// The background, and the back wall of `plot` with its frame; within `only` when given.
void DrawWall(QPainter& painter, const QRect& target, const QRect& plot, const Metrics& m,
              const QRect* only = nullptr) {
  const PartFill fill{painter, only};
  const QRect wall = plot.adjusted(-1, -1, 1, 1);
  DrawBackground(fill, target, wall, m);
  fill(wall, kWhite);
  if (RasterLines::WholeCellScale(painter) > 0) {
    fill(QRect(wall.left(), wall.top(), wall.width(), 1), kGrey);
    fill(QRect(wall.left(), wall.bottom(), wall.width(), 1), kGrey);
    fill(QRect(wall.left(), wall.top(), 1, wall.height()), kGrey);
    fill(QRect(wall.right(), wall.top(), 1, wall.height()), kGrey);
    return;
  }
  painter.setPen(LinePen(kGrey, painter));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(wall.adjusted(0, 0, -1, -1));
}

QString ValueLabel(double value, int decimals) {
  QString text = QString::fromStdString(FormatChartValue(value, decimals));
  text.replace(QLatin1Char('.'), QLocale().decimalPoint());
  return text;
}

int WidestValueLabel(TextCache& texts, AxisRange y, double heightPx, double spacing) {
  const Ticks t = ValueTicks(y, heightPx, spacing);
  const int decimals = ValueDecimals(t.step);
  double widest = 0;
  for (std::size_t i = 0; i < t.count; ++i)
    widest = std::max(widest, texts.Size(ValueLabel(t.At(i), decimals)).width());
  return static_cast<int>(std::ceil(widest));
}

QRect PlotRect(const QRect& inner, const QRect& legend, int valueLabelWidth, const Metrics& m) {
  const int left = inner.left() + valueLabelWidth + static_cast<int>(m.gap + m.tick) + 1;
  const int right = (legend.isEmpty() ? inner.right() : legend.left() - static_cast<int>(m.margin)) - 1;
  const int top = inner.top() + static_cast<int>(std::ceil(m.textHeight / 2)) + 1;
  const int bottom =
      inner.bottom() - static_cast<int>(std::ceil(m.textHeight + m.gap + m.tick)) - 1;
  return QRect(QPoint(left, top), QPoint(std::max(left + 1, right), std::max(top + 1, bottom)));
}

// The time axis: its gridlines, tick marks and labels (they depend on the time range only). The
// value axis is drawn apart, once the values are known; the two never share a pixel but where
// their silver gridlines cross.
// `only`, when given, is the one part of the target drawn (clipped): labels outside it are left.
void DrawTimeAxis(QPainter& painter, TextCache& texts, const QRect& plot, const QRect& inner,
                  AxisRange x, const Metrics& m, RasterLines* writer, const QRect* only = nullptr) {
  const Mapping map(plot, x, AxisRange{0.0, 1.0});  // columns only: the values play no part
  const Ticks timeTicks = TimeTicks(x, plot.width(), m.timeLabelWidth + 4 * m.gap);
  std::array<QRect, kMaxTicks + 2> grid;
  std::array<QRect, kMaxTicks + 2> marks;
  std::size_t lines = 0;
  const int tick = static_cast<int>(m.tick);
  // The gridlines of the ticks either side of the range too, where they fall within half a
  // column of its ends, that is in its first or last column: the grid then moves with the
  // plot as it scrolls, the first column included.
  for (long i = -1; i <= static_cast<long>(timeTicks.count); ++i) {
    const double px = map.Px(timeTicks.first + timeTicks.step * static_cast<double>(i));
    if (px < plot.left() || px > plot.right()) continue;
    const int column = static_cast<int>(px);
    if (only != nullptr && (column < only->left() || column > only->right())) continue;
    grid[lines] = QRect(column, plot.top(), 1, plot.height());
    marks[lines++] = QRect(column, plot.bottom() + 2, 1, tick);
  }
  // A part drawn again gets only what reaches into it: the plot's rows, the marks below.
  const bool inPlot = only == nullptr || only->top() <= plot.bottom();
  const bool inMarks = only == nullptr || (only->bottom() >= plot.bottom() + 2 && only->top() <= plot.bottom() + 1 + tick);
  DrawCellLines(painter, grid.data(), inPlot ? lines : 0, kSilver, writer);
  DrawCellLines(painter, marks.data(), inMarks ? lines : 0, kBlack, writer);

  const double timeTop = plot.bottom() + 1 + m.tick + m.gap;
  if (only != nullptr && only->bottom() < timeTop) return;
  painter.setPen(kBlack);
  for (std::size_t i = 0; i < timeTicks.count; ++i) {
    const double px = map.Px(timeTicks.At(i)) + 0.5;
    if (px < plot.left() || px > plot.right() + 1) continue;
    const QString text = QString::fromStdString(FormatChartTime(timeTicks.At(i)));
    const double w = texts.Size(text).width();
    const double left = px - w / 2;
    if (left < inner.left() || left + w > inner.right()) continue;
    texts.DrawOver(painter, QPointF(left, timeTop), text, kGrey);
  }
}

void DrawValueAxis(QPainter& painter, TextCache& texts, const QRect& plot, AxisRange x, AxisRange y,
                   const Metrics& m, RasterLines* writer, const QRect* only = nullptr) {
  const Mapping map(plot, x, y);
  const Ticks valueTicks = ValueTicks(y, plot.height(), m.textHeight * 1.5);
  std::array<QRect, kMaxTicks> grid;
  std::array<QRect, kMaxTicks> marks;
  std::size_t lines = 0;
  const int tick = static_cast<int>(m.tick);
  // Within a part drawn again, the gridlines' pieces across it only.
  const int left = only != nullptr ? std::max(plot.left(), only->left()) : plot.left();
  const int right = only != nullptr ? std::min(plot.right(), only->right()) : plot.right();
  for (std::size_t i = 0; i < valueTicks.count; ++i) {
    const double py = map.Py(valueTicks.At(i));
    if (py < plot.top() || py > plot.bottom()) continue;
    const int row = static_cast<int>(py);
    if (right >= left) grid[lines] = QRect(left, row, right - left + 1, 1);
    marks[lines++] = QRect(plot.left() - 2 - tick, row, tick, 1);
  }
  const bool inMarks = only == nullptr || only->left() <= plot.left() - 3;
  DrawCellLines(painter, grid.data(), right >= left ? lines : 0, kSilver, writer);
  DrawCellLines(painter, marks.data(), inMarks ? lines : 0, kBlack, writer);

  const int decimals = ValueDecimals(valueTicks.step);
  // The labels lie left of the plot's frame.
  if (only != nullptr && only->left() >= plot.left() - 1) return;
  painter.setPen(kBlack);
  for (std::size_t i = 0; i < valueTicks.count; ++i) {
    const double py = map.Py(valueTicks.At(i)) + 0.5;
    if (py < plot.top() || py > plot.bottom() + 1) continue;
    if (only != nullptr && (py + m.textHeight < only->top() || py - m.textHeight > only->bottom() + 1)) continue;
    const QString text = ValueLabel(valueTicks.At(i), decimals);
    const double w = texts.Size(text).width();
    texts.DrawOver(painter, QPointF(plot.left() - 1 - m.tick - m.gap - w, py - m.textHeight / 2), text, kGrey);
  }
}

}  // namespace

namespace {
struct Setup {
  Metrics m;
  QRect inner;
};

Setup BeginPaint(QPainter& painter, const QRect& target) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setFont(ChartFont());
  const QFontMetricsF fm(painter.font(), painter.device());
  Setup setup{MetricsOf(painter.device(), painter.font(), fm), {}};
  const int margin = static_cast<int>(setup.m.margin);
  setup.inner = target.adjusted(margin, margin, -margin, -margin);
  return setup;
}
}  // namespace

void RenderChartMoved(QPainter& painter, const QRect& target, const series::ChartSeries& series,
                      const ChartViewState& view, const ChartFrame& base, const QRect* redraw,
                      int redrawCount, ChartFrame* frameOut, const RenderOptions& options) {
  ChartFrame local;
  ChartFrame& frame = frameOut != nullptr ? *frameOut : local;
  if (&frame != &base) frame = base;
  frame.x = view.x;
  if (!base.hasRanges || redrawCount <= 0) return;
  const Setup setup = BeginPaint(painter, target);
  TextCache& texts = TextCache::For(painter);
  thread_local TraceSet traces;
  const QRect plot = base.plot;
  const AxisRange x = view.x, y = base.y;
  std::size_t visited = 0;
  for (int i = 0; i < redrawCount; ++i) {
    const QRect r = redraw[i].intersected(target);
    if (r.isEmpty()) continue;
    // What lies under the traces, in the order RenderChart draws it; the legend is untouched.
    painter.save();
    painter.setClipRect(r);
    std::optional<RasterLines> cells = CellWriter(painter, &r);
    RasterLines* writer = cells ? &*cells : nullptr;
    if (!plot.contains(r)) DrawWall(painter, target, plot, setup.m, &r);
    else if (writer != nullptr) writer->Fill(r.left(), r.top(), r.right(), r.bottom(), 0xFFFFFF);  // the wall's white
    else painter.fillRect(r, kWhite);
    DrawTimeAxis(painter, texts, plot, setup.inner, x, setup.m, writer, &r);
    DrawValueAxis(painter, texts, plot, x, y, setup.m, writer, &r);
    painter.restore();
    const QRect columns = r.intersected(plot);
    if (columns.isEmpty()) continue;
    TraceOptions traceOptions{options.useEnvelope, options.parallel};
    traceOptions.firstColumn = columns.left() - plot.left();
    traceOptions.lastColumn = columns.right() - plot.left();
    traces.Prepare(series, x, plot, traceOptions);
    traces.Draw(painter, series, y, setup.m.penWidth);
    visited += traces.Visited();
  }
  frame.pointsVisited = visited;
  painter.restore();
}

QFont ChartFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(8.0);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

void RenderChart(QPainter& painter, const QRect& target, const series::ChartSeries& series,
                 const ChartViewState& view, ChartFrame* frameOut, const RenderOptions& options) {
  ChartFrame local;
  ChartFrame& frame = frameOut != nullptr ? *frameOut : local;
  frame = ChartFrame{};
  frame.target = target;
  if (target.width() < 4 || target.height() < 4) return;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setFont(ChartFont());
  const QFontMetricsF fm(painter.font(), painter.device());
  const Metrics m = MetricsOf(painter.device(), painter.font(), fm);
  TextCache& texts = TextCache::For(painter);
  thread_local TraceSet traces;  // its buffers serve the next paint again

  const int margin = static_cast<int>(m.margin);
  const QRect inner = target.adjusted(margin, margin, -margin, -margin);
  const LegendGeometry legend = LayoutLegend(series, inner, fm, texts, m.unit, view.legendFirst, frame);

  AxisRange x = view.x, y = view.y;
  const bool hasRanges = view.zoomed || view.timeFixed || AutomaticTimeRange(series, x);
  const double valueSpacing = m.textHeight * 1.5;
  // With automatic values the label width is only known after the points are read: the plot
  // is laid out for labels of four digits and laid out again if the labels need more.
  int labelWidth = view.zoomed ? WidestValueLabel(texts, y, PlotRect(inner, frame.legend, 0, m).height(),
                                                  valueSpacing)
                               : static_cast<int>(std::ceil(fm.horizontalAdvance(QStringLiteral("8888"))));
  QRect plot = PlotRect(inner, frame.legend, labelWidth, m);
  const TraceOptions traceOptions{options.useEnvelope, options.parallel};
  // Long series are read by the worker pool while this thread draws what does not depend on
  // their values: the background, the time axis and the legend, which share no pixel with what
  // is drawn after them (value axis left of the plot, traces inside it).
  const bool timeAxis = hasRanges && x.max > x.min;
  // The one-unit lines straight into the device's pixels where the whole device may be written.
  std::optional<RasterLines> cells = CellWriter(painter, nullptr);
  RasterLines* writer = cells ? &*cells : nullptr;
  auto drawBack = [&](bool withTimeAxis) {
    DrawWall(painter, target, plot, m);
    if (withTimeAxis) DrawTimeAxis(painter, texts, plot, inner, x, m, writer);
    DrawLegend(painter, series, legend, fm, texts, frame);
  };
  traces.Start(series, x, plot, traceOptions);
  drawBack(timeAxis);
  traces.Finish();
  bool laidOutAgain = false;
  if (hasRanges && !view.zoomed) {
    y = traces.AnyValue() ? WidenedValueRange(traces.ValueRange()) : AxisRange{0.0, 1.0};
    const int needed = WidestValueLabel(texts, y, plot.height(), valueSpacing);
    if (needed > labelWidth) {
      labelWidth = needed;
      plot = PlotRect(inner, frame.legend, labelWidth, m);
      traces.Prepare(series, x, plot, traceOptions);
      laidOutAgain = true;
    }
  }
  frame.plot = plot;
  frame.hasRanges = timeAxis && y.max > y.min;
  frame.x = x;
  frame.y = y;
  // Over the first one, every pixel drawn again.
  if (laidOutAgain || frame.hasRanges != timeAxis) drawBack(frame.hasRanges);

  if (frame.hasRanges) {
    DrawValueAxis(painter, texts, plot, x, y, m, writer);
    traces.Draw(painter, series, y, m.penWidth);
  }
  frame.pointsVisited = traces.Visited();
  painter.restore();
}

}  // namespace velnoris::chart
