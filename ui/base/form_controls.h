#pragma once
// Forms built by hand at the geometry they were designed for: controls named for tests and
// readers, labels placed in one call.
#include <QColor>
#include <QLabel>
#include <QRect>
#include <QString>

namespace velnoris {

// Gives `widget` its object name and hands it back, so a control is made and named in one line.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A label at `geometry` in `parent`; named only when `name` is given.
QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& geometry,
                  const char* name = nullptr);

// The colour `widget` writes its text in (a label's blue value, a green reading).
void SetTextColor(QWidget& widget, const QColor& color);

}  // namespace velnoris
