#pragma once
// The edge between the core's cp1252 byte strings and Qt's Unicode strings.
#include <QString>

#include <string>
#include <string_view>

namespace velnoris {

QString FromCp1252(std::string_view cp1252);
// Characters without a cp1252 byte become '?'.
std::string ToCp1252(const QString& text);

}  // namespace velnoris
