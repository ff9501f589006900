#include "ui/chart_export/metafile_geometry.h"

#include <algorithm>
#include <cmath>

namespace velnoris {

bool ClipSegment(QPointF& a, QPointF& b, const QRectF& clip) {
  // Liang-Barsky: the segment as a + t (b - a), t cut to the part inside each edge.
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - clip.left(), clip.right() - a.x(), a.y() - clip.top(), clip.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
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
  if (t1 < 1.0) b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  if (t0 > 0.0) a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  return true;
}

void ClipPolyline(std::span<const QPointF> points, const QRectF& clip,
                  const std::function<void(std::span<const QPointF>)>& sink) {
  std::vector<QPointF> run;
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
  QPointF previous = in.back();
  bool previousInside = inside(previous);
  for (const QPointF& current : in) {
    const bool currentInside = inside(current);
    if (currentInside != previousInside) out.append(cross(previous, current));
    if (currentInside) out.append(current);
    previous = current;
    previousInside = currentInside;
  }
  return out;
}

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
  return p.size() >= 3 ? p : QPolygonF();
}

bool CropToClip(const QRectF& target, const QRectF& source, const QRectF& clip, QRectF& shownTarget,
                QRectF& shownSource) {
  shownTarget = target & clip;
  if (shownTarget.isEmpty() || target.isEmpty()) return false;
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
    if (out.empty() || !(out.back() == q)) out.push_back(q);
  }
  return out;
}

bool ThinPolygons(std::vector<std::vector<MetafilePoint>>& polygons, std::size_t maxPoints) {
  std::size_t total = 0;
  for (const auto& polygon : polygons) total += polygon.size();
  if (total <= maxPoints) return false;
  // Each polygon keeps its first point, so the count can exceed total / step: widen the step
  // until it fits.
  for (std::size_t step = (total + maxPoints - 1) / maxPoints;; ++step) {
    std::vector<std::vector<MetafilePoint>> kept;
    std::size_t count = 0;
    for (const auto& polygon : polygons) {
      std::vector<MetafilePoint> thin;
      for (std::size_t i = 0; i < polygon.size(); i += step) thin.push_back(polygon[i]);
      if (thin.size() < 3) continue;
      count += thin.size();
      kept.push_back(std::move(thin));
    }
    if (count <= maxPoints) {
      polygons.swap(kept);
      return true;
    }
  }
}

void ForEachPiece(std::span<const MetafilePoint> points, std::size_t maxPoints,
                  const std::function<void(std::span<const MetafilePoint>)>& sink) {
  if (points.size() < 2 || maxPoints < 2) return;
  std::size_t start = 0;
  while (start + 1 < points.size()) {
    const std::size_t n = std::min(maxPoints, points.size() - start);
    sink(points.subspan(start, n));
    start += n - 1;  // the next piece begins at this one's last point
  }
}

}  // namespace velnoris
