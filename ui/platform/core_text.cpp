/*
 * Converts texts between the core's cp1252 bytes and QString by way of UTF-8, and paths through
 * QFile's file-name encoding.
 */
#include "ui/platform/core_text.h"

#include <QFile>

#include "common/cp1252.h"

namespace velnoris {

QString FromCore(const std::string& cp1252) {
  QString text = QString::fromUtf8(Cp1252ToUtf8(cp1252));
  // The pairs go first; otherwise "a\r\nb" would end up with two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

std::string ToCore(const QString& text) { return Utf8ToCp1252(text.toUtf8().toStdString()); }

QString PathFromCore(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string PathToCore(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace velnoris
