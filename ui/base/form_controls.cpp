/*
 * Builds labels at fixed geometry and recolours widget text through the palette.
 */
#include "ui/base/form_controls.h"

namespace velnoris {

QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& geometry, const char* name) {
  auto* label = new QLabel(text, parent);
  if (name != nullptr) label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  return label;
}

void SetTextColor(QWidget& widget, const QColor& color) {
  // Starts from the widget's current palette, so its other colour roles stay as they are.
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, color);
  widget.setPalette(palette);
}

}  // namespace velnoris
