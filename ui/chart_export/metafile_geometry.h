#pragma once
// Geometry for the metafile engine: rectangle clipping of lines and polygons (the records
// carry no clip of ours, and far-off points would not fit their 16-bit coordinates), the
// conversion to logical units, and the cutting of long polylines into records.
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include "ui/chart_export/metafile_records.h"

namespace velnoris {

// Cuts segment a-b to the rectangle; false when no part of it lies inside.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& clip);

// The parts of a polyline inside the rectangle, each handed over as a polyline of its own.
void ClipPolyline(std::span<const QPointF> points, const QRectF& clip,
                  const std::function<void(std::span<const QPointF>)>& sink);

// The polygon cut to the rectangle (empty when nothing is left).
QPolygonF ClipPolygon(const QPolygonF& polygon, const QRectF& clip);

// The part of an image drawn at `target` (device coordinates) from `source` (image pixels)
// that lies inside the clip: where it lands and what it shows. False when nothing does.
bool CropToClip(const QRectF& target, const QRectF& source, const QRectF& clip, QRectF& shownTarget,
                QRectF& shownSource);

// Device pixels to logical units, rounded; consecutive points that fall together are kept once.
std::vector<MetafilePoint> ToLogical(std::span<const QPointF> points, double scale);
MetafilePoint ToLogical(const QPointF& point, double scale);

// Simplifies the polygons, keeping their corners, until all of them together have at most
// maxPoints; polygons left with fewer than 3 points go. True when anything was dropped.
bool ThinPolygons(std::vector<std::vector<MetafilePoint>>& polygons, std::size_t maxPoints);

// Hands a polyline over in pieces of at most maxPoints, each piece starting at the point where
// the previous one ended, so the drawn line stays continuous.
void ForEachPiece(std::span<const MetafilePoint> points, std::size_t maxPoints,
                  const std::function<void(std::span<const MetafilePoint>)>& sink);

}  // namespace velnoris
