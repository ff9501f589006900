/*
 * Builds fonts from ordered family lists, so Qt tries the next family where an earlier one is
 * missing.
 */
#include "ui/base/form_font.h"

#include <QStringList>

namespace velnoris {
namespace {

QFont FontOf(const QStringList& families, int points) {
  QFont font;
  font.setFamilies(families);
  font.setPointSize(points);
  // With none of the families installed, the hint steers Qt towards a sans-serif face.
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace

QFont ArialFont(int points) {
  return FontOf({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}, points);
}

QFont SansSerifFont(int points) {
  return FontOf({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                 QStringLiteral("DejaVu Sans")},
                points);
}

}  // namespace velnoris
