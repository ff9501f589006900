#include "ui/chart/trace_set.h"
#include "series/scale_limits.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "ui/chart/column_runs.h"
#include "ui/chart/envelope.h"
#include "series/system_colors.h"
#include "ui/chart/trace_builder.h"
#include "ui/chart/worker_pool.h"

namespace velnoris::chart {

namespace {

// Below these amounts of work one thread is quicker than handing parts out. The points are read
// while the paint thread draws the background: even a few points per series gain from it.
constexpr std::size_t kParallelPoints = 50'000;
// From this many points per column on, reading the summary of the values beats reading them.
constexpr std::size_t kSummaryPointsPerColumn = 128;
constexpr std::size_t kParallelSegments = 8'000;
constexpr std::size_t kParallelRasterSegments = 8'000;
// Columns read beyond each side of a window of columns to draw.
constexpr double kWindowMargin = 3.5;

// Envelope columns of every series, kept across paints: series c uses the slice from
// c * columns. Filled by several threads at once, each in its own slices.
std::vector<EnvelopeColumn>& EnvelopeStore() {
  thread_local std::vector<EnvelopeColumn> store;
  return store;
}

std::vector<QPointF>& PolylineBuffer() {
  thread_local std::vector<QPointF> buffer;
  return buffer;
}

std::vector<QLineF>& LineBuffer() {
  thread_local std::vector<QLineF> buffer;
  return buffer;
}

std::size_t UpperIndex(const series::Series& s, double x) {
  return s.LowerBound(std::nextafter(x, std::numeric_limits<double>::infinity()));
}

struct Mapping {
  double left = 0, bottom = 0, kx = 0, ky = 0, xmin = 0, ymin = 0;
  Mapping(const QRect& plot, AxisRange x, AxisRange y)
      : left(plot.left()), bottom(plot.bottom()), kx((plot.width() - 1) / (x.max - x.min)),
        ky((plot.height() - 1) / (y.max - y.min)), xmin(x.min), ymin(y.min) {}
  // Pixel centres are at .5: a line through them lights exactly their pixels, where a line on
  // whole coordinates would fall between two rows and be rounded either way.
  double Px(double x) const { return left + 0.5 + (x - xmin) * kx; }
  double Py(double y) const { return bottom + 0.5 - (y - ymin) * ky; }
  // The centre of the pixel row the value falls in.
  double Row(double y) const { return std::floor(Py(y)) + 0.5; }
  QPointF At(const series::SeriesPoint& p) const { return {Px(p.x), Py(p.y)}; }
};

void StepTo(TraceBuilder& out, bool stairs, double fromY, QPointF to, uint32_t color) {
  if (stairs) out.LineTo(QPointF(to.x(), fromY), color);
  out.LineTo(to, color);
}

// ResolveColorBgr without a call for the usual stored colour (not a system colour).
uint32_t Resolved(uint32_t color) {
  return (color >> 24) == 0x80 ? series::ResolveColorBgr(color) : color & 0x00FFFFFF;
}

// Every point of [start, end), each segment in its end point's colour; a value that is not a
// finite number breaks the trace. The flat steps of a stair trace that go on at the same level
// in the same colour are given as one segment to the last of them.
void DrawPoints(TraceBuilder& out, const series::Series& s, std::size_t start, std::size_t end,
                const Mapping& map) {
  const bool stairs = s.Stairs;
  bool havePrevious = false;
  double previousY = 0;
  bool flat = false;  // a flat step to flatEnd is pending
  QPointF flatEnd;
  uint32_t flatColor = 0;
  auto endFlat = [&] {
    if (flat) out.LineTo(flatEnd, flatColor);
    flat = false;
  };
  for (std::size_t i = start; i < end;) {
    const std::span<const series::SeriesPoint> run = s.Run(i, end);
    for (const series::SeriesPoint& p : run) {
      if (!series::FitsScale(p)) {
        endFlat();
        havePrevious = false;
        continue;
      }
      const QPointF here = map.At(p);
      const uint32_t color = Resolved(p.color);
      if (stairs && havePrevious && here.y() == previousY) {
        if (flat && color != flatColor) endFlat();
        flat = true;
        flatEnd = here;
        flatColor = color;
        continue;
      }
      endFlat();
      if (havePrevious) StepTo(out, stairs, previousY, here, color);
      else out.MoveTo(here);
      previousY = here.y();
      havePrevious = true;
    }
    i += run.size();
  }
  endFlat();
}

// One envelope column's rows: the run from its highest to its lowest value, its first and last.
struct ColumnRows {
  int x = 0, top = 0, bottom = 0, first = 0, last = 0;
  uint32_t firstColor = 0, color = 0;
};

// A series summarised per column, drawn as one vertical run of rows per column. Between two
// neighbouring columns the join of a line lights, in each, the rows up to half-way to the
// other's point; that of a stair lights the previous level in the later column. Columns that
// are not neighbours (a gap in time) and the points just outside the range are joined by lines.
void DrawEnvelope(TraceBuilder& lines, ColumnRuns& runs, const series::Series& s, std::size_t lo,
                  std::size_t hi, const EnvelopeColumn* columns, std::size_t count,
                  const Mapping& map, const QRect& plot, std::size_t& visited) {
  if (count == 0) return;
  // Rows are kept a little outside the plot: a run is vertical, so clamping it changes nothing
  // that shows.
  const double rowMin = plot.top() - 2, rowMax = plot.bottom() + 2;
  auto rowOf = [&](double y) { return static_cast<int>(std::clamp(std::floor(map.Py(y)), rowMin, rowMax)); };
  auto centre = [](int x, int row) { return QPointF(x + 0.5, row + 0.5); };
  const bool stairs = s.Stairs;
  ColumnRows pending;
  for (std::size_t k = 0; k < count; ++k) {
    const EnvelopeColumn& c = columns[k];
    ColumnRows here{static_cast<int>(map.left) + c.column, rowOf(c.high), rowOf(c.low), rowOf(c.first),
                    rowOf(c.last), Resolved(c.firstColor), Resolved(c.lastColor)};
    if (k == 0) {
      if (lo > 0) {
        const series::SeriesPoint& p = s.Point(lo - 1);
        ++visited;
        if (series::FitsScale(p)) {
          lines.MoveTo(map.At(p));
          StepTo(lines, stairs, map.Py(p.y), centre(here.x, here.first), here.firstColor);
          lines.Flush();
        }
      }
    } else if (here.x == pending.x + 1) {
      const int a = pending.last, b = here.first;
      if (stairs) {
        here.top = std::min(here.top, a);
        here.bottom = std::max(here.bottom, a);
      } else if (a != b) {
        const int half = a + (b - a) / 2;  // the previous column's side of the half-way row
        const int next = half + (b > a ? 1 : -1);
        pending.top = std::min(pending.top, half);
        pending.bottom = std::max(pending.bottom, half);
        here.top = std::min(here.top, next);
        here.bottom = std::max(here.bottom, next);
      }
      runs.Add(pending.x, pending.top, pending.bottom, pending.color);
    } else {
      runs.Add(pending.x, pending.top, pending.bottom, pending.color);
      lines.MoveTo(centre(pending.x, pending.last));
      StepTo(lines, stairs, pending.last + 0.5, centre(here.x, here.first), here.firstColor);
      lines.Flush();
    }
    pending = here;
  }
  runs.Add(pending.x, pending.top, pending.bottom, pending.color);
  if (hi < s.Count()) {
    const series::SeriesPoint& p = s.Point(hi);
    ++visited;
    if (series::FitsScale(p)) {
      lines.MoveTo(centre(pending.x, pending.last));
      StepTo(lines, stairs, pending.last + 0.5, map.At(p), series::ResolveColorBgr(p.color));
      lines.Flush();
    }
  }
}

}  // namespace

void TraceSet::PrepareSeries(const series::Series& s, Pass& pass) {
  const std::size_t n = pass.hi - pass.lo;
  auto take = [&pass](double lo, double hi) {
    pass.low = pass.anyValue ? std::min(pass.low, lo) : lo;
    pass.high = pass.anyValue ? std::max(pass.high, hi) : hi;
    pass.anyValue = true;
  };
  if (pass.envelope) {
    const ColumnMap map{x_.min, (columns_ - 1) / (x_.max - x_.min), columns_};
    EnvelopeColumn* out = envelope_ + static_cast<std::size_t>(&pass - passes_.data()) *
                                          static_cast<std::size_t>(columns_);
    // Many points per column: each column's values come from the series' summary.
    const bool summary = pass.hi - pass.lo >= kSummaryPointsPerColumn * static_cast<std::size_t>(columns_);
    const EnvelopeResult r = summary ? BuildEnvelopeFromSummary(s, pass.lo, pass.hi, map, out)
                                     : BuildEnvelope(s, pass.lo, pass.hi, map, out);
    pass.columnCount = r.count;
    if (r.anyValue) take(r.low, r.high);
  } else {
    bool any = false;
    double low = 0, high = 0;
    for (std::size_t i = pass.lo; i < pass.hi;) {
      const std::span<const series::SeriesPoint> run = s.Run(i, pass.hi);
      for (const series::SeriesPoint& p : run) {
        if (!series::FitsValueScale(p.y)) continue;
        low = any ? std::min(low, p.y) : p.y;
        high = any ? std::max(high, p.y) : p.y;
        any = true;
      }
      i += run.size();
    }
    if (any) take(low, high);
  }
  pass.visited += n;
  pass.drawLow = pass.low;
  pass.drawHigh = pass.high;
  bool anyDrawn = pass.anyValue;
  for (const std::size_t i : {pass.lo - 1, pass.hi}) {
    if (i >= s.Count()) continue;  // lo - 1 wraps past the end when lo is 0
    const double y = s.Point(i).y;
    ++pass.visited;
    if (!series::FitsScale(s.Point(i))) continue;
    pass.drawLow = anyDrawn ? std::min(pass.drawLow, y) : y;
    pass.drawHigh = anyDrawn ? std::max(pass.drawHigh, y) : y;
    anyDrawn = true;
  }
  pass.anyDrawn = anyDrawn;
}

void TraceSet::Prepare(const series::ChartSeries& series, AxisRange x, const QRect& plot,
                       const TraceOptions& options) {
  Start(series, x, plot, options);
  Finish();
}

void TraceSet::Start(const series::ChartSeries& series, AxisRange x, const QRect& plot,
                     const TraceOptions& options) {
  Finish();  // a reading still under way ends first
  x_ = x;
  plot_ = plot;
  options_ = options;
  columns_ = std::max(1, plot.width());
  drawVisited_ = 0;
  const bool window = options.lastColumn >= 0 && columns_ > 1;
  drawn_ = window ? QRect(plot.left() + options.firstColumn, plot.top(),
                          options.lastColumn - options.firstColumn + 1, plot.height())
                        .intersected(plot)
                  : plot;
  const double perDay = (columns_ - 1) / (x.max - x.min);
  std::size_t points = 0;
  bool anyEnvelope = false;
  for (int c = 0; c < series::kSeriesCount; ++c) {
    const series::Series& s = series[c];
    Pass& pass = passes_[static_cast<std::size_t>(c)];
    pass = Pass{};
    if (!s.Visible || s.Count() == 0 || !(x.max > x.min)) continue;
    pass.drawn = true;
    // A range that holds the whole series (the automatic one) needs no search.
    pass.lo = s.Point(0).x >= x.min ? 0 : s.LowerBound(x.min);
    pass.hi = s.Point(s.Count() - 1).x <= x.max ? s.Count() : UpperIndex(s, x.max);
    // Up to two points per column, drawing every point costs no more than the envelope would.
    pass.envelope = options.useEnvelope && pass.hi - pass.lo > 2 * static_cast<std::size_t>(columns_);
    anyEnvelope = anyEnvelope || pass.envelope;
    if (window) {
      // Columns a little beyond the window, whole, so that the joins of its edge columns to
      // their neighbours come out as in the whole drawing.
      pass.lo = std::max(pass.lo, s.LowerBound(x.min + (options.firstColumn - kWindowMargin) / perDay));
      pass.hi = std::min(pass.hi, UpperIndex(s, x.min + (options.lastColumn + kWindowMargin) / perDay));
      if (pass.hi < pass.lo) pass.hi = pass.lo;
    }
    points += pass.hi - pass.lo;
  }
  std::vector<EnvelopeColumn>& store = EnvelopeStore();
  const std::size_t need = static_cast<std::size_t>(series::kSeriesCount) * static_cast<std::size_t>(columns_);
  if (anyEnvelope && store.size() < need) store.resize(need);
  envelope_ = store.data();
  series_ = &series;
  // Captures only this, so that it is held inside the function object without allocating.
  job_ = [this](int c) {
    Pass& pass = passes_[static_cast<std::size_t>(c)];
    if (pass.drawn) PrepareSeries((*series_)[c], pass);
  };
  WorkerPool& pool = WorkerPool::Instance();
  if (options.parallel && points >= kParallelPoints && pool.Parallelism() > 1) {
    // The envelope store is this thread's: the workers write into it through its address.
    pool.Start(series::kSeriesCount, job_);
    inPool_ = true;
  } else {
    for (int c = 0; c < series::kSeriesCount; ++c) job_(c);
  }
}

void TraceSet::Finish() {
  if (inPool_) {
    WorkerPool::Instance().Finish();
    inPool_ = false;
  }
  anyValue_ = false;
  for (const Pass& pass : passes_) {
    if (!pass.anyValue) continue;
    low_ = anyValue_ ? std::min(low_, pass.low) : pass.low;
    high_ = anyValue_ ? std::max(high_, pass.high) : pass.high;
    anyValue_ = true;
  }
}

std::size_t TraceSet::Visited() const {
  std::size_t n = drawVisited_;
  for (const Pass& pass : passes_) n += pass.visited;
  return n;
}

// The series whose values reach rows [bandTop, bandBottom], drawn in series order by the painter
// or into the image's pixels (exactly one of the two is given).
void TraceSet::DrawBand(QPainter* painter, RasterLines* raster, const series::ChartSeries& series, AxisRange y,
                        qreal penWidth, double bandTop, double bandBottom, std::size_t& visited) const {
  const Mapping map(plot_, x_, y);
  const QRectF guard = QRectF(plot_).adjusted(-plot_.width(), -plot_.height(), plot_.width(), plot_.height());
  TraceBuilder out(painter, raster, PolylineBuffer(), guard, penWidth);
  ColumnRuns runs(painter, raster, LineBuffer(), penWidth);
  const EnvelopeColumn* store = envelope_;
  for (int c = 0; c < series::kSeriesCount; ++c) {
    const Pass& pass = passes_[static_cast<std::size_t>(c)];
    if (!pass.drawn) continue;
    const series::Series& s = series[c];
    // A trace whose rows, the neighbours' included, miss the band has nothing to draw in it.
    if (!pass.anyDrawn) continue;
    const double top = map.Py(pass.drawHigh) - 1, bottom = map.Py(pass.drawLow) + 1;
    if (bottom < bandTop || top > bandBottom) continue;
    if (pass.envelope) {
      DrawEnvelope(out, runs, s, pass.lo, pass.hi,
                   store + static_cast<std::size_t>(c) * static_cast<std::size_t>(columns_),
                   pass.columnCount, map, plot_, visited);
      runs.Flush();
    } else {
      // One point either side of the range, so that the trace reaches the plot's edges.
      const std::size_t start = pass.lo > 0 ? pass.lo - 1 : 0;
      const std::size_t end = pass.hi < s.Count() ? pass.hi + 1 : pass.hi;
      DrawPoints(out, s, start, end, map);
      visited += end - start;
    }
    out.Flush();  // a trace never joins the next series' first point
  }
}

// An image painted without transformation other than a whole-pixel shift, clipping or effects
// has its traces written into its pixels (one-pixel lines) or, with wider lines, drawn by
// painters of its own. Enough segments are drawn in bands of rows, each by a worker on its own
// rows of the same pixels.
bool TraceSet::DrawOnImage(QPainter& painter, const series::ChartSeries& series, AxisRange y, qreal penWidth) {
  if (!RasterLines::Accepts(painter)) return false;
  WorkerPool& pool = WorkerPool::Instance();
  std::size_t segments = 0;
  for (const Pass& pass : passes_) segments += pass.envelope ? pass.columnCount : pass.hi - pass.lo;
  const bool direct = penWidth == 1.0;
  const bool parallel = options_.parallel && pool.Parallelism() > 1 &&
                        segments >= (direct ? kParallelRasterSegments : kParallelSegments);
  const int scale = RasterLines::ScaleOf(painter);
  // Wider lines are drawn by painters of the bands' own, on unscaled images only.
  if (!direct && (!parallel || scale != 1)) return false;  // the caller's painter draws

  QImage* image = RasterLines::ImageOf(painter);
  const QTransform& t = painter.deviceTransform();
  // In cells of scale x scale pixels (pixels at scale 1).
  const int dx = static_cast<int>(t.dx()) / scale, dy = static_cast<int>(t.dy()) / scale;
  const QRect plotOnImage =
      drawn_.translated(dx, dy).intersected(QRect(0, 0, image->width() / scale, image->height() / scale));
  if (plotOnImage.isEmpty()) return true;
  if (!RasterLines::MayWrite(painter, QRect(plotOnImage.topLeft() * scale, plotOnImage.size() * scale)))
    return false;
  const RasterLines raster(*image, QPoint(dx, dy), plotOnImage, scale);  // before any worker starts
  if (!parallel) {
    RasterLines lines = raster;
    DrawBand(nullptr, &lines, series, y, penWidth, -std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::infinity(), drawVisited_);
    return true;
  }
  const int bands = std::min(pool.Parallelism() * 2, std::max(1, plotOnImage.height() / 16));
  uchar* bits = image->bits();  // before the workers start: no detach while they run
  const qsizetype stride = image->bytesPerLine();
  const QImage::Format format = image->format();
  std::vector<std::size_t> visited(static_cast<std::size_t>(bands), 0);
  pool.Run(bands, [&](int b) {
    const int top = plotOnImage.top() + plotOnImage.height() * b / bands;
    const int bottom = plotOnImage.top() + plotOnImage.height() * (b + 1) / bands;  // exclusive
    if (bottom <= top) return;
    const QRect rows(plotOnImage.left(), top, plotOnImage.width(), bottom - top);
    std::size_t& count = visited[static_cast<std::size_t>(b)];
    if (direct) {
      RasterLines lines = raster.Clipped(rows);
      DrawBand(nullptr, &lines, series, y, penWidth, top - dy, bottom - 1 - dy, count);
      return;
    }
    QImage part(bits + stride * top, image->width(), bottom - top, stride, format);
    QPainter band(&part);
    band.setRenderHint(QPainter::Antialiasing, false);
    band.translate(dx, dy - top);
    band.setClipRect(rows.translated(-dx, -dy));
    DrawBand(&band, nullptr, series, y, penWidth, top - dy, bottom - 1 - dy, count);
  });
  for (std::size_t v : visited) drawVisited_ += v;
  return true;
}

void TraceSet::Draw(QPainter& painter, const series::ChartSeries& series, AxisRange y, qreal penWidth) {
  if (!(y.max > y.min) || !(x_.max > x_.min) || drawn_.isEmpty()) return;
  if (DrawOnImage(painter, series, y, penWidth)) return;
  painter.save();
  painter.setClipRect(drawn_, Qt::IntersectClip);
  DrawBand(&painter, nullptr, series, y, penWidth, -std::numeric_limits<double>::infinity(),
           std::numeric_limits<double>::infinity(), drawVisited_);
  painter.restore();
}

}  // namespace velnoris::chart
