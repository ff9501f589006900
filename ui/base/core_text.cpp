/*
 * Converts texts with UTF-8 as the step between cp1252 and QString, while paths bypass cp1252 and
 * use QFile's name encoding.
 */
#include "ui/base/core_text.h"

#include <QFile>

#include "common/cp1252.h"

namespace velnoris {

QString FromCore(std::string_view cp1252) {
  QString text = FromCp1252(cp1252);
  // CR LF goes first: the other order would turn "a\r\nb" into "a\n\nb".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QString FromCp1252(std::string_view cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

std::string ToCore(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

QString PathFromCore(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string PathToCore(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace velnoris
