#include "ui/base/form_controls.h"

namespace velnoris {

QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& geometry, const char* name) {
  auto* label = new QLabel(text, parent);
  if (name != nullptr) label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  return label;
}

}  // namespace velnoris
