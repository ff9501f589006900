/*
 * Arranges the visible series as a grid of colour boxes with titles and paints it at the chart's
 * top right. LayoutLegend measures titles through the TextCache, then writes the box, the window
 * of entries and their rectangles into the ChartFrame; DrawLegend reads these back, so it must get
 * the same frame and the geometry returned with it. Drawing goes either straight to the painter or
 * through a per-thread image that is repainted only when its LegendKey changes.
 */
#include "ui/chart/legend_layout.h"
#include "ui/chart/raster_lines.h"

#include <QImage>
#include <QPolygonF>
#include <string>
#include <utility>
#include <vector>
#include <algorithm>
#include <cmath>

#include "series/system_colors.h"
#include "ui/base/core_text.h"

namespace velnoris::chart {

namespace {

// Bounds the number of columns, not the final width: one column is always granted, so a single
// long title can make the legend wider than this share.
constexpr double kMaxWidthShare = 0.4;

// Red sits in the lowest byte: 0x000000FF gives pure red, 0x00FF0000 pure blue.
QColor FromBgr(uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>(bgr >> 8 & 0xFF),
                static_cast<int>(bgr >> 16 & 0xFF));
}

// Rounds up for positive counts: 7 entries in rows of 3 need 3.
int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

}  // namespace

QString TitleText(const series::Series& series) {
  return FromCp1252(series.Title);
}

LegendGeometry LayoutLegend(const series::ChartSeries& series, const QRectF& area, const QFontMetricsF& fm,
                            TextCache& texts, double unit, int first, ChartFrame& frame) {
  LegendGeometry g;
  g.unit = unit;
  g.padding = 4 * unit;
  g.gap = 4 * unit;
  g.symbolWidth = 14 * unit;
  g.symbolHeight = std::max(4 * unit, std::round(fm.height() * 0.5));
  g.rowHeight = std::ceil(fm.height() + unit);
  int total = 0;
  double widest = 0;
  // Hidden series take no place. The width comes from all visible titles, not just those in the
  // window, so columns keep their width while scrolling.
  for (int c = 0; c < series::kSeriesCount; ++c) {
    if (!series[c].Visible) continue;
    ++total;
    widest = std::max(widest, texts.Size(TitleText(series[c])).width());
  }
  // Set before the early return below: the null rectangle is what makes DrawLegend draw nothing
  // when no series is visible or not even one row fits.
  frame.legendTotal = total;
  frame.legendShown = 0;
  frame.legendFirst = 0;
  frame.legend = QRect();
  if (total == 0 || area.height() < g.rowHeight + 2 * g.padding) return g;

  // Of the two gaps after the text, one belongs to the entry's box and the other separates it from
  // the next column.
  g.columnWidth = std::ceil(g.symbolWidth + g.gap + widest + 2 * g.gap);
  const int fitRows = std::max(1, static_cast<int>((area.height() - 2 * g.padding) / g.rowHeight));
  const int fitColumns = std::max(
      1, static_cast<int>((area.width() * kMaxWidthShare - 2 * g.padding) / g.columnWidth));
  int rows = fitRows;
  int columns = CeilDiv(total, rows);
  int shown = total;
  if (columns > fitColumns) {
    // Too many entries: a scrolling window, one row kept for the arrows.
    g.scrolls = true;
    // With 20 entries, 8 fitting rows and 2 fitting columns, 3 columns would be needed; the window
    // becomes 7 rows by 2 columns and shows 14.
    rows = std::max(1, fitRows - 1);
    columns = fitColumns;
    shown = std::min(total, rows * columns);
  } else {
    // Ten entries with 8 fitting rows need 2 columns, which become 5 and 5 instead of 8 and 2.
    rows = CeilDiv(total, columns);  // balanced columns
  }
  // Without scrolling, shown equals total and any request becomes 0; with 14 of 20 shown, the last
  // possible start is 6.
  first = std::clamp(first, 0, total - shown);
  g.rows = rows;
  g.columns = columns;

  // The last column has no neighbour, so its separating gap is dropped.
  const double width = columns * g.columnWidth - g.gap + 2 * g.padding;
  const double height = (rows + (g.scrolls ? 1 : 0)) * g.rowHeight + 2 * g.padding;
  const QRectF box(area.right() - width, area.top(), width, height);
  frame.legend = box.toAlignedRect();
  frame.legendFirst = first;
  frame.legendShown = shown;

  // index counts visible series, including those before the window; slot counts entries placed.
  int index = 0, slot = 0;
  for (int c = 0; c < series::kSeriesCount && slot < shown; ++c) {
    if (!series[c].Visible) continue;
    if (index++ < first) continue;
    // Columns fill from the top: with 7 rows, slot 9 lands in column 1, row 2.
    const int col = slot / rows, row = slot % rows;
    const QRectF entry(box.left() + g.padding + col * g.columnWidth,
                       box.top() + g.padding + row * g.rowHeight, g.columnWidth - g.gap,
                       g.rowHeight);
    // c is the index into the whole ChartSeries, hidden ones included, so drawing can look the
    // series up directly.
    frame.entries[static_cast<std::size_t>(slot)] = LegendEntry{c, entry.toAlignedRect()};
    ++slot;
  }
  return g;
}

namespace {

// The legend drawn with its top-left corner at `box`'s.
void DrawLegendShapes(QPainter& painter, const series::ChartSeries& series, const LegendGeometry& g,
                      const QFontMetricsF& fm, TextCache& texts, const ChartFrame& frame,
                      const QRect& box) {
  // Entry boxes are stored in chart coordinates; this moves them along when the legend is drawn at
  // the origin of its own image.
  const QPoint shift = box.topLeft() - frame.legend.topLeft();
  painter.fillRect(box, QColor(192, 192, 192));
  QPen frameColor(QColor(0, 0, 0));
  frameColor.setCosmetic(true);
  painter.setPen(frameColor);
  painter.setBrush(Qt::NoBrush);
  // A one-pixel outline reaches one pixel past the rectangle's right and bottom, hence the shrink
  // to stay inside the box.
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  const double textShift = (g.rowHeight - fm.height()) / 2;
  for (int i = 0; i < frame.legendShown; ++i) {
    const LegendEntry& e = frame.entries[static_cast<std::size_t>(i)];
    const series::Series& s = series[e.channel];
    const QRect entryBox = e.box.translated(shift);
    const double top = entryBox.top();
    const QRectF symbol(entryBox.left(), top + (g.rowHeight - g.symbolHeight) / 2, g.symbolWidth,
                        g.symbolHeight);
    painter.fillRect(symbol, FromBgr(series::ResolveColorBgr(s.Color)));
    painter.setPen(frameColor);
    painter.drawRect(symbol);
    texts.Draw(painter, QPointF(symbol.right() + g.gap, top + textShift), TitleText(s));
  }
  if (!g.scrolls) return;
  // Arrows in the bottom row: up when entries lie before the window, down when after it.
  const double size = std::max(3.0, fm.height() * 0.35);
  // The middle of the extra row that LayoutLegend adds to the height when the legend scrolls.
  const double cy = box.bottom() - g.padding - g.rowHeight / 2;
  const double cx = box.center().x();
  painter.setBrush(QColor(0, 0, 0));
  if (frame.legendFirst > 0)
    painter.drawPolygon(QPolygonF({QPointF(cx - 2 * size, cy + size / 2),
                                   QPointF(cx - size, cy - size / 2), QPointF(cx, cy + size / 2)}));
  if (frame.legendFirst + frame.legendShown < frame.legendTotal)
    painter.drawPolygon(QPolygonF({QPointF(cx + 0.5 * size, cy - size / 2),
                                   QPointF(cx + 2.5 * size, cy - size / 2),
                                   QPointF(cx + 1.5 * size, cy + size / 2)}));
  painter.setBrush(Qt::NoBrush);
}

// What a drawn legend depends on beyond its layout.
struct LegendKey {
  QSize size;
  QFont font;
  int dpi = 0;
  int first = 0, shown = 0, total = 0;
  // Colours are kept as resolved, so a different result from ResolveColorBgr also forces a redraw.
  std::vector<std::pair<uint32_t, std::string>> entries;  // colour and title, in order

  bool Matches(const LegendKey& o) const {
    return size == o.size && font == o.font && dpi == o.dpi && first == o.first && shown == o.shown &&
           total == o.total && entries == o.entries;
  }
};

// On an image the legend, which seldom changes, is drawn once into an image of its own and
// copied at each paint; on any other device it is drawn in full every time.
bool CopiesLegend(const QPainter& painter) {
  const QImage* image = RasterLines::ImageOf(painter);
  if (image == nullptr || image->devicePixelRatio() != 1.0) return false;
  const QTransform& t = painter.deviceTransform();
  // A scaled, rotated or fractionally shifted copy would be resampled and blur; a whole-pixel
  // shift reproduces it exactly.
  return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

}  // namespace

void DrawLegend(QPainter& painter, const series::ChartSeries& series, const LegendGeometry& g,
                const QFontMetricsF& fm, TextCache& texts, const ChartFrame& frame) {
  if (frame.legend.isEmpty()) return;
  if (!CopiesLegend(painter)) return DrawLegendShapes(painter, series, g, fm, texts, frame, frame.legend);
  // drawn describes what copy holds; key is scratch space, kept between calls so that its vector
  // and strings reuse their memory.
  thread_local LegendKey drawn;
  thread_local QImage copy;
  thread_local LegendKey key;
  key.size = frame.legend.size();
  key.font = painter.font();
  key.dpi = painter.device()->logicalDpiY();
  key.first = frame.legendFirst;
  key.shown = frame.legendShown;
  key.total = frame.legendTotal;
  key.entries.resize(static_cast<std::size_t>(frame.legendShown));
  for (int i = 0; i < frame.legendShown; ++i) {
    const series::Series& s = series[frame.entries[static_cast<std::size_t>(i)].channel];
    auto& entry = key.entries[static_cast<std::size_t>(i)];
    entry.first = series::ResolveColorBgr(s.Color);
    if (entry.second != s.Title) entry.second = s.Title;
  }
  if (copy.isNull() || !key.Matches(drawn)) {
    // The new image's pixels are uninitialised; the background fill in DrawLegendShapes covers all
    // of them.
    copy = QImage(key.size, QImage::Format_RGB32);
    // Must precede the QPainter: point-sized fonts scale with the device's resolution, and
    // TextCache::For discards its texts when that differs.
    copy.setDotsPerMeterX(RasterLines::ImageOf(painter)->dotsPerMeterX());
    copy.setDotsPerMeterY(RasterLines::ImageOf(painter)->dotsPerMeterY());
    QPainter onCopy(&copy);
    onCopy.setFont(painter.font());
    onCopy.setRenderHints(painter.renderHints());
    DrawLegendShapes(onCopy, series, g, fm, TextCache::For(onCopy), frame, QRect(QPoint(0, 0), key.size));
    drawn = key;
  }
  // The position is not part of the key, so a legend that only moves is copied without being
  // redrawn.
  painter.drawImage(frame.legend.topLeft(), copy);
}

}  // namespace velnoris::chart
