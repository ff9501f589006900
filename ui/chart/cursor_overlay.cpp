/*
 * Maps a series into plot pixels and paints the cursor's additions over a chart described by a
 * ChartFrame. TracePolyline only computes points, in the form DrawHighlightedTrace takes; the
 * drawing functions save the painter's state and restore it, so their pens, fonts and clips do not
 * leak into later painting. Trace and lane scale share one Map, which keeps them aligned with each
 * other.
 */
#include "ui/chart/cursor_overlay.h"

#include <QFontMetricsF>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "series/system_colors.h"
#include "ui/chart/axis_ticks.h"
#include "ui/chart/chart_renderer.h"

namespace velnoris::chart {
namespace {

const QColor kGrey(128, 128, 128);

// Maps the range's bounds to the centres of the plot's outermost pixels, hence width - 1 and the
// added 0.5. With left 50, width 101 and times 0..10, kx is 10, time 0 lands at 50.5 and time 10
// at 150.5. The 1e-300 floor avoids dividing by a zero span.
struct Map {
  double left, bottom, kx, ky, xmin, ymin;
  explicit Map(const ChartFrame& f)
      : left(f.plot.left()), bottom(f.plot.bottom()),
        kx((f.plot.width() - 1) / std::max(1e-300, f.x.max - f.x.min)),
        ky((f.plot.height() - 1) / std::max(1e-300, f.y.max - f.y.min)), xmin(f.x.min), ymin(f.y.min) {}
  double Px(double x) const { return left + 0.5 + (x - xmin) * kx; }
  double Py(double y) const { return bottom + 0.5 - (y - ymin) * ky; }
};

}  // namespace

QPolygonF TracePolyline(const velnoris::series::Series& s, const ChartFrame& frame) {
  QPolygonF line;
  if (!frame.hasRanges || s.Count() == 0) return line;
  // One point before and after the window, so the line reaches the plot's edges.
  std::size_t begin = s.LowerBound(frame.x.min);
  if (begin > 0) --begin;
  // The end is exclusive, so the 1 added takes in the point after the window, and min stops at the
  // series' end.
  std::size_t end = std::min(s.Count(), s.LowerBound(frame.x.max) + 1);
  if (begin >= end) return line;
  const Map map(frame);
  const int columns = std::max(1, frame.plot.width());
  // Values that are not finite become NaN, which both loops skip; the line then joins the points
  // on either side. Heights outside the plot are left as they are.
  auto clampY = [&](double y) { return std::isfinite(y) ? map.Py(y) : NAN; };
  // A plot 400 pixels wide takes up to 800 points one by one; beyond that, each column adds at
  // most four.
  if (end - begin <= static_cast<std::size_t>(2 * columns)) {
    for (std::size_t i = begin; i < end; ++i) {
      const series::SeriesPoint& p = s.Point(i);
      const double py = clampY(p.y);
      if (std::isnan(py)) continue;
      // A step holds the previous height up to the new time, then jumps there.
      if (s.Stairs && !line.isEmpty()) line << QPointF(map.Px(p.x), line.back().y());
      line << QPointF(map.Px(p.x), py);
    }
    return line;
  }
  // Per column: first, lowest, highest, last.
  long column = -1;
  double first = 0, low = 0, high = 0, last = 0;
  auto flush = [&] {
    if (column < 0) return;
    const double px = frame.plot.left() + static_cast<double>(column) + 0.5;
    // All four points share the column's centre, so the path from low to high is a vertical
    // stroke, and first and last join it to its neighbours.
    line << QPointF(px, first) << QPointF(px, low) << QPointF(px, high) << QPointF(px, last);
  };
  for (std::size_t i = begin; i < end; ++i) {
    const series::SeriesPoint& p = s.Point(i);
    const double py = clampY(p.y);
    if (std::isnan(py)) continue;
    const long c = std::clamp(static_cast<long>(std::floor(map.Px(p.x) - frame.plot.left())), -1L,
                              static_cast<long>(columns));
    // Times ascend, so a change of column means the previous one is complete.
    if (c != column) {
      flush();
      column = c;
      first = low = high = py;
    }
    low = std::max(low, py);  // device y grows downwards
    high = std::min(high, py);
    last = py;
  }
  flush();
  return line;
}

void DrawCursorLine(QPainter& painter, const ChartFrame& frame, int x) {
  QPen pen(QColor(0, 0, 0));
  pen.setCosmetic(true);
  // Width 0 with a cosmetic pen stays one pixel wide under any painter scaling.
  pen.setWidth(0);
  painter.save();
  painter.setPen(pen);
  painter.drawLine(QPointF(x + 0.5, frame.plot.top() + 0.5), QPointF(x + 0.5, frame.plot.bottom() + 0.5));
  painter.restore();
}

void DrawHighlightedTrace(QPainter& painter, const ChartFrame& frame, const QPolygonF& line,
                          uint32_t color) {
  if (line.size() < 1) return;
  const uint32_t rgb = velnoris::series::ResolveColorBgr(color);
  QPen pen(QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF)));
  pen.setWidthF(3.0);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.save();
  // The line can hold points beyond the plot, and the wide pen reaches past its edges; the clip
  // cuts off both.
  painter.setClipRect(frame.plot);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(pen);
  // A polyline needs two points to show anything, so a lone one is drawn as a dot.
  if (line.size() == 1) painter.drawPoint(line.front());
  else painter.drawPolyline(line);
  painter.restore();
}

void DrawLaneScale(QPainter& painter, const ChartFrame& frame, const LaneScale& scale) {
  if (scale.lane <= 0 || !frame.hasRanges) return;
  const Map map(frame);
  // The band runs from the lane's number to the next one, cut to the plot; a lane zoomed out of
  // view leaves nothing to draw.
  const double top = std::max<double>(frame.plot.top(), map.Py(scale.lane + 1.0));
  const double bottom = std::min<double>(frame.plot.bottom() + 1, map.Py(scale.lane));
  if (bottom <= top) return;
  painter.save();
  painter.setFont(ChartFont());
  const QFontMetricsF fm(painter.font(), painter.device());
  const int left = frame.target.left() + 2;
  // Only the band's labels give way (the lane numbers at its two edges included); the other
  // lanes keep theirs.
  const double coverTop = std::max(frame.plot.top() - fm.height() / 2, top - fm.height() / 2);
  // Labels are centred on their ticks, so half a text height more is covered at either end.
  const double coverBottom = std::min(frame.plot.bottom() + 1 + fm.height() / 2, bottom + fm.height() / 2);
  const QRectF labels(left, coverTop, frame.plot.left() - 1 - left, coverBottom - coverTop);
  painter.fillRect(labels, kGrey);
  struct Label {
    double at;   // stored value
    double value;  // what the label reads
  };
  std::vector<Label> ticks;
  int decimals = 0;
  if (scale.digital) {
    // In lane 3 the digital levels sit at 3.01 and 3.9 and read 0 and 1.
    ticks = {{scale.lane + 0.01, 0.0}, {scale.lane + 0.9, 1.0}};
  } else {
    // Only the visible part of the lane gets ticks: with 3.2..8 shown, lane 3 is scaled over
    // 3.2..4.
    const AxisRange band{std::max(frame.y.min, double(scale.lane)), std::min(frame.y.max, scale.lane + 1.0)};
    const Ticks t = ValueTicks(band, bottom - top, fm.height() * 1.5);
    decimals = ValueDecimals(t.step);
    // A tick stored at 3.5 in lane 3 reads 0.5.
    for (std::size_t i = 0; i < t.count; ++i) ticks.push_back({t.At(i), t.At(i) - scale.lane});
  }
  painter.setPen(QColor(0, 0, 0));
  for (const Label& l : ticks) {
    const double py = map.Py(l.at);
    // The digital levels are not cut to the shown range, so either may fall outside the plot.
    if (py < frame.plot.top() || py > frame.plot.bottom() + 1) continue;
    QString text = QString::fromStdString(FormatChartValue(l.value, decimals));
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    const double w = fm.horizontalAdvance(text);
    // Right-aligned, ending 6 pixels left of the plot; adding the ascent turns the text's top into
    // the baseline drawText expects.
    painter.drawText(QPointF(frame.plot.left() - 6 - w, py - fm.height() / 2 + fm.ascent()), text);
    painter.drawLine(QPointF(frame.plot.left() - 4, py), QPointF(frame.plot.left() - 2, py));
  }
  painter.restore();
}

}  // namespace velnoris::chart
