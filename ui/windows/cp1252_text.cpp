/*
 * Converts text through UTF-8 in both directions, the encoding that QString and std::string
 * exchange.
 */
#include "ui/windows/cp1252_text.h"

#include "common/cp1252.h"

namespace velnoris {

QString FromCp1252(std::string_view cp1252) {
  return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

std::string ToCp1252(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

}  // namespace velnoris
