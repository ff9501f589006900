#include "ui/chart/text_cache.h"

#include <QPaintDevice>
#include <cmath>

#include "ui/chart/raster_lines.h"

namespace velnoris::chart {

namespace {
constexpr qsizetype kMaxTexts = 1024;
constexpr qsizetype kMaxPictures = 256;
}

TextCache& TextCache::For(const QPainter& painter) {
  thread_local TextCache cache;
  const QPaintDevice* device = painter.device();
  const int dpiX = device != nullptr ? device->logicalDpiX() : 0;
  const int dpiY = device != nullptr ? device->logicalDpiY() : 0;
  if (cache.requested_ != painter.font() || cache.dpiX_ != dpiX || cache.dpiY_ != dpiY) {
    cache.texts_.clear();
    cache.pictures_.clear();
    cache.requested_ = painter.font();
    // Resolved for the device, so that sizes are those of the device's resolution.
    cache.font_ = device != nullptr ? QFont(painter.font(), device) : painter.font();
    cache.dpiX_ = dpiX;
    cache.dpiY_ = dpiY;
  }
  return cache;
}

const QStaticText& TextCache::Get(const QString& text) {
  auto it = texts_.find(text);
  if (it != texts_.end()) return *it;
  // Emptying ends the life of references Get returned earlier; Size and Draw use theirs at once.
  if (texts_.size() >= kMaxTexts) texts_.clear();
  QStaticText laid(text);
  laid.setTextFormat(Qt::PlainText);
  laid.setPerformanceHint(QStaticText::AggressiveCaching);
  laid.prepare(QTransform(), font_);
  return *texts_.insert(text, laid);
}

QSizeF TextCache::Size(const QString& text) { return Get(text).size(); }

void TextCache::Draw(QPainter& painter, QPointF topLeft, const QString& text) {
  painter.drawStaticText(topLeft, Get(text));
}

void TextCache::DrawOver(QPainter& painter, QPointF topLeft, const QString& text, const QColor& background) {
  const int scale = RasterLines::WholeCellScale(painter);
  if (scale == 0) return Draw(painter, topLeft, text);
  // The glyphs fall on the device's pixels as the text drawn at topLeft would: the image is
  // placed at a whole unit and the text drawn into it at topLeft's fraction of a unit. Each
  // text keeps one image: the fraction is that of the first drawing, and a later one at
  // another fraction draws the text itself.
  const QPointF whole(std::floor(topLeft.x()) - 1, std::floor(topLeft.y()));
  const QPointF offset = topLeft - whole;
  const QRgb ink = painter.pen().color().rgba();
  if (picturesBackground_ != background.rgb() || picturesInk_ != ink || picturesScale_ != scale) {
    pictures_.clear();
    picturesBackground_ = background.rgb();
    picturesInk_ = ink;
    picturesScale_ = scale;
  }
  auto it = pictures_.find(text);
  if (it == pictures_.end()) {
    if (pictures_.size() >= kMaxPictures) pictures_.clear();
    const QStaticText& laid = Get(text);
    const QSize units(static_cast<int>(std::ceil(offset.x() + laid.size().width())) + 1,
                      static_cast<int>(std::ceil(offset.y() + laid.size().height())));
    Picture picture{QImage(units * scale, QImage::Format_RGB32), offset};
    picture.image.setDevicePixelRatio(scale);
    // The device's resolution, so that the text is laid out in the image as on the device.
    if (dpiX_ > 0 && dpiY_ > 0) {
      picture.image.setDotsPerMeterX(qRound(dpiX_ / 0.0254));
      picture.image.setDotsPerMeterY(qRound(dpiY_ / 0.0254));
    }
    picture.image.fill(background);
    {
      QPainter on(&picture.image);
      on.setRenderHints(painter.renderHints());
      on.setFont(painter.font());
      on.setPen(painter.pen());
      on.drawStaticText(offset, laid);
    }
    it = pictures_.insert(text, picture);
  }
  if (it->offset != offset) return Draw(painter, topLeft, text);
  painter.drawImage(whole, it->image);
}

}  // namespace velnoris::chart
