/*
 * Cuts device-pixel geometry down to what fits in metafile records. Clipping works first, in
 * floating point; ToLogical then rounds the surviving points to 16-bit units; ThinPolygons and
 * ForEachPiece take those rounded points and hold them to a record's point limit. The functions
 * share no state: results come back as values, through reference parameters or through a sink
 * called before the function returns.
 */
#include "ui/chart_export/metafile_geometry.h"

#include <algorithm>
#include <cmath>

namespace velnoris {

bool ClipSegment(QPointF& a, QPointF& b, const QRectF& clip) {
  // Liang-Barsky: the segment as a + t (b - a), t cut to the part inside each edge.
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  double t0 = 0.0, t1 = 1.0;
  // Edge i admits the points with t * p[i] <= q[i]; a negative p means the segment enters there, a
  // positive one that it leaves. From (-10,5) to (30,5) with x limited to 0..20, the left edge
  // gives t = -10 / -40 = 0.25 and the right one 30 / 40 = 0.75, so the ends become (0,5) and
  // (20,5).
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - clip.left(), clip.right() - a.x(), a.y() - clip.top(), clip.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: the segment lies wholly outside it, or the edge sets no limit on t.
    // The test also keeps the division below from dividing by zero.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const QPointF start = a;
  // An end that needs no cut keeps its exact coordinates, because ClipPolyline compares ends to
  // learn whether the line was cut.
  if (t1 < 1.0) b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  if (t0 > 0.0) a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  return true;
}

void ClipPolyline(std::span<const QPointF> points, const QRectF& clip,
                  const std::function<void(std::span<const QPointF>)>& sink) {
  std::vector<QPointF> run;
  // The sink sees the run's own storage, which is cleared right afterwards, so it must use the
  // points before it returns. Flushing an empty run does nothing.
  auto flush = [&] {
    if (run.size() >= 2) sink(run);
    run.clear();
  };
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    QPointF a = points[i];
    QPointF b = points[i + 1];
    if (!ClipSegment(a, b, clip)) {
      flush();
      continue;
    }
    if (!run.empty() && run.back() != a) flush();  // the line left the rectangle and came back
    if (run.empty()) run.push_back(a);
    run.push_back(b);
    // The end was cut, so the line leaves here. With a clip of 0..10, the points (5,5), (15,5),
    // (15,8), (5,8) give two runs, (5,5)-(10,5) and (10,8)-(5,8).
    if (b != points[i + 1]) flush();
  }
  flush();
}

namespace {

// One Sutherland-Hodgman pass: the part of the polygon on the inner side of one edge.
template <typename Inside, typename Cross>
QPolygonF ClipAgainstEdge(const QPolygonF& in, Inside inside, Cross cross) {
  QPolygonF out;
  if (in.isEmpty()) return out;
  // Starting from the last point makes the closing edge count like the others, whether or not the
  // first point is repeated at the end.
  QPointF previous = in.back();
  bool previousInside = inside(previous);
  for (const QPointF& current : in) {
    const bool currentInside = inside(current);
    // The crossing goes in before the current point to keep the outline's order: an entering edge
    // adds both, a leaving edge only the crossing.
    if (currentInside != previousInside) out.append(cross(previous, current));
    if (currentInside) out.append(current);
    previous = current;
    previousInside = currentInside;
  }
  return out;
}

// Called only for edges whose ends lie on opposite sides of x, so the divisor is not zero. AtY
// relies on the same.
QPointF AtX(const QPointF& a, const QPointF& b, double x) {
  return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
}
QPointF AtY(const QPointF& a, const QPointF& b, double y) {
  return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
}

}  // namespace

QPolygonF ClipPolygon(const QPolygonF& polygon, const QRectF& clip) {
  const double l = clip.left(), r = clip.right(), t = clip.top(), b = clip.bottom();
  QPolygonF p = polygon;
  p = ClipAgainstEdge(p, [l](const QPointF& q) { return q.x() >= l; },
                      [l](const QPointF& u, const QPointF& v) { return AtX(u, v, l); });
  p = ClipAgainstEdge(p, [r](const QPointF& q) { return q.x() <= r; },
                      [r](const QPointF& u, const QPointF& v) { return AtX(u, v, r); });
  p = ClipAgainstEdge(p, [t](const QPointF& q) { return q.y() >= t; },
                      [t](const QPointF& u, const QPointF& v) { return AtY(u, v, t); });
  p = ClipAgainstEdge(p, [b](const QPointF& q) { return q.y() <= b; },
                      [b](const QPointF& u, const QPointF& v) { return AtY(u, v, b); });
  // Fewer than three points enclose no area.
  return p.size() >= 3 ? p : QPolygonF();
}

bool CropToClip(const QRectF& target, const QRectF& source, const QRectF& clip, QRectF& shownTarget,
                QRectF& shownSource) {
  shownTarget = target & clip;
  // An empty target would divide by zero below; shownSource stays untouched on this path.
  if (shownTarget.isEmpty() || target.isEmpty()) return false;
  // Source pixels per device pixel. With a 50-pixel source drawn 100 wide and its first 20 device
  // pixels clipped off, sx is 0.5 and the shown part starts 10 source pixels in.
  const double sx = source.width() / target.width();
  const double sy = source.height() / target.height();
  shownSource = QRectF(source.x() + (shownTarget.x() - target.x()) * sx, source.y() + (shownTarget.y() - target.y()) * sy,
                       shownTarget.width() * sx, shownTarget.height() * sy);
  return true;
}

MetafilePoint ToLogical(const QPointF& point, double scale) {
  auto unit = [scale](double v) {
    return static_cast<int16_t>(std::clamp(std::lround(v * scale), -32767L, 32767L));
  };
  return MetafilePoint{unit(point.x()), unit(point.y())};
}

std::vector<MetafilePoint> ToLogical(std::span<const QPointF> points, double scale) {
  std::vector<MetafilePoint> out;
  out.reserve(points.size());
  for (const QPointF& p : points) {
    const MetafilePoint q = ToLogical(p, scale);
    // At scale 16, x = 10.00 and x = 10.02 both become 160, so at equal y the second is dropped.
    // Only neighbours are compared, so a closed polygon keeps its repeated first point.
    if (out.empty() || !(out.back() == q)) out.push_back(q);
  }
  return out;
}

namespace {

double DistanceToLine(const MetafilePoint& p, const MetafilePoint& a, const MetafilePoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  // A closed polygon starts and ends on the same point, which defines no line; the distance to
  // that point serves instead.
  if (length == 0.0) return std::hypot(p.x - a.x, p.y - a.y);
  return std::fabs(dy * (p.x - a.x) - dx * (p.y - a.y)) / length;
}

// Douglas-Peucker: the points that keep the outline within `tolerance` of the original, so
// corners stay where they were.
std::vector<MetafilePoint> Simplify(const std::vector<MetafilePoint>& points, double tolerance) {
  if (points.size() < 3) return points;
  std::vector<bool> keep(points.size(), false);
  keep.front() = keep.back() = true;
  // A stack of index ranges replaces recursion, so a long outline cannot exhaust the call stack.
  std::vector<std::pair<std::size_t, std::size_t>> spans{{0, points.size() - 1}};
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    // Below any distance, so a span without inner points ends at the tolerance test.
    double farthest = -1.0;
    std::size_t at = first;
    for (std::size_t i = first + 1; i < last; ++i) {
      const double d = DistanceToLine(points[i], points[first], points[last]);
      if (d > farthest) {
        farthest = d;
        at = i;
      }
    }
    if (farthest <= tolerance) continue;
    keep[at] = true;
    spans.push_back({first, at});
    spans.push_back({at, last});
  }
  std::vector<MetafilePoint> kept;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (keep[i]) kept.push_back(points[i]);
  }
  return kept;
}

}  // namespace

bool ThinPolygons(std::vector<std::vector<MetafilePoint>>& polygons, std::size_t maxPoints) {
  std::size_t total = 0;
  for (const auto& polygon : polygons) total += polygon.size();
  if (total <= maxPoints) return false;
  // The least tolerance, doubled from one logical unit, that brings the count within reach.
  for (double tolerance = 1.0;; tolerance *= 2.0) {
    // Each round starts again from the full polygons, so errors do not add up. The loop ends
    // because a large enough tolerance leaves each polygon only its two ends, which are dropped,
    // and the count falls to zero.
    std::vector<std::vector<MetafilePoint>> kept;
    std::size_t count = 0;
    for (const auto& polygon : polygons) {
      std::vector<MetafilePoint> simple = Simplify(polygon, tolerance);
      if (simple.size() < 3) continue;
      count += simple.size();
      kept.push_back(std::move(simple));
    }
    if (count <= maxPoints) {
      polygons.swap(kept);
      return true;
    }
  }
}

void ForEachPiece(std::span<const MetafilePoint> points, std::size_t maxPoints,
                  const std::function<void(std::span<const MetafilePoint>)>& sink) {
  // With a limit of one point, start would never advance.
  if (points.size() < 2 || maxPoints < 2) return;
  std::size_t start = 0;
  while (start + 1 < points.size()) {
    // Ten points with a limit of four go out as indices 0-3, 3-6 and 6-9.
    const std::size_t n = std::min(maxPoints, points.size() - start);
    sink(points.subspan(start, n));
    start += n - 1;  // the next piece begins at this one's last point
  }
}

}  // namespace velnoris
