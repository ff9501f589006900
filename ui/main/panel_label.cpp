#include "ui/main/panel_label.h"

#include <QPainter>
#include <QStyle>

namespace velnoris {

void PanelLabel::paintEvent(QPaintEvent* event) {
  // Anything but one line of plain text, in the usual alignments: the label's own painting.
  const Qt::Alignment align = alignment();
  if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text())) ||
      text().contains(QLatin1Char('\n')) || wordWrap() || !isEnabled() || !(align & Qt::AlignVCenter))
    return QLabel::paintEvent(event);
  QPainter painter(this);
  drawFrame(&painter);
  // The label's content rectangle: inside the frame and the margin, and by default indented
  // by half an "x" from a frame.
  QRect content = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const int indentation = indent() >= 0 ? indent() : (frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0);
  if (align & Qt::AlignLeft) content.setLeft(content.left() + indentation);
  if (align & Qt::AlignRight) content.setRight(content.right() - indentation);
  const QStaticText& laidOut = LaidOut(text());
  // Placed as the style places a label's text: the line's height centred in whole pixels, the
  // line's own (fractional) width aligned.
  const QRect line = QStyle::alignedRect(layoutDirection(), align, QSize(content.width(), fontMetrics().height()), content);
  const double width = laidOut.size().width();
  const Qt::Alignment h = QStyle::visualAlignment(layoutDirection(), align);
  const double x = (h & Qt::AlignRight) ? content.right() + 1 - width
                   : (h & Qt::AlignHCenter) ? content.left() + (content.width() - width) / 2
                                            : content.left();
  painter.setClipRect(content);
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  painter.drawStaticText(QPointF(x, line.top()), laidOut);
}

const QStaticText& PanelLabel::LaidOut(const QString& text) {
  if (laidFont_ != font()) {
    laid_ = {};
    laidFont_ = font();
  }
  for (const Laid& entry : laid_) {
    if (!entry.text.isNull() && entry.text == text) return entry.laid;
  }
  Laid& entry = laid_[static_cast<std::size_t>(next_)];
  next_ = (next_ + 1) % kKept;
  entry.text = text;
  entry.laid.setText(text);
  entry.laid.setTextFormat(Qt::PlainText);
  entry.laid.prepare(QTransform(), font());
  return entry.laid;
}

}  // namespace velnoris
