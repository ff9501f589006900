/*
 * Keeps prepared texts per thread, so that measuring and drawing share one layout through Get.
 * Only For compares font and resolution, so callers go through it again whenever the painter's
 * font or device may have changed.
 */
#include "ui/chart/text_cache.h"

#include <QPaintDevice>

namespace velnoris::chart {

namespace {
constexpr qsizetype kMaxTexts = 1024;
}

TextCache& TextCache::For(const QPainter& painter) {
  thread_local TextCache cache;
  const QPaintDevice* device = painter.device();
  const int dpiX = device != nullptr ? device->logicalDpiX() : 0;
  const int dpiY = device != nullptr ? device->logicalDpiY() : 0;
  if (cache.requested_ != painter.font() || cache.dpiX_ != dpiX || cache.dpiY_ != dpiY) {
    cache.texts_.clear();
    // The painter's font is kept beside the resolved one because later calls compare against it.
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

}  // namespace velnoris::chart
