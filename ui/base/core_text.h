#pragma once
// The one crossing between the core's texts and Qt's: core texts are cp1252 bytes with Windows
// line ends, file paths are the bytes the file system takes.
#include <QString>

#include <string>
#include <string_view>

namespace velnoris {

// cp1252 to Unicode for text shown over several lines (message boxes, labels, edits): CR LF and
// a lone CR become LF, as Qt's widgets break lines on LF only.
QString FromCore(std::string_view cp1252);
// cp1252 to Unicode, every character kept, line ends included: for one-line texts that are shown
// as the core holds them (list cells, captions, hints, legend titles).
QString FromCp1252(std::string_view cp1252);
// Unicode to cp1252; characters without a cp1252 byte become '?'.
std::string ToCore(const QString& text);

// A path as the file system takes it, and back.
QString PathFromCore(const std::string& path);
std::string PathToCore(const QString& path);

}  // namespace velnoris
