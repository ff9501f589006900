#pragma once
// File-dialog filters as the core writes them ("Fichiers de données (*.dat)|*.dat": pairs of
// a description and patterns separated by "|", patterns separated by ";") turned into Qt's
// name filters ("Fichiers de données (*.dat)"), and the default extension of a chosen name.
#include <QString>
#include <QStringList>

namespace velnoris {

// One Qt name filter per pair, in order. A description that already ends with its patterns in
// parentheses is kept as it is (with the patterns in Qt's spelling); otherwise the patterns
// are added in parentheses, where Qt reads them. "*.*" means every file, "*" for Qt. A last
// description without patterns is dropped.
QStringList QtNameFilters(const QString& coreFilter);

// The extension without its leading dot ("dat" for "dat" or ".dat").
QString BareExtension(const QString& extension);

// `path` with "." + extension appended when its file name has no extension (no "." in it) and
// the extension is not empty; otherwise `path` unchanged.
QString WithDefaultExtension(const QString& path, const QString& extension);

}  // namespace velnoris
