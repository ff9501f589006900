/*
 * Rewrites the core's "description|patterns" string as Qt name filters and completes file names
 * with a default extension. It works on strings alone and does not look at the disk.
 */
#include "ui/platform/file_dialog_filters.h"

namespace velnoris {

namespace {

QString QtPatterns(const QString& corePatterns) {
  QStringList patterns;
  for (const QString& part : corePatterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString pattern = part.trimmed();
    if (pattern.isEmpty()) continue;
    // For example "*.txt; *.*" becomes "*.txt *".
    patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
  }
  return patterns.join(QLatin1Char(' '));
}

QString NameFilter(const QString& description, const QString& corePatterns) {
  const QString patterns = QtPatterns(corePatterns);
  const QString desc = description.trimmed();
  if (desc.isEmpty()) return patterns;
  const QString spelledAsCore = QLatin1Char('(') + corePatterns.trimmed() + QLatin1Char(')');
  const QString spelledAsQt = QLatin1Char('(') + patterns + QLatin1Char(')');
  if (desc.endsWith(spelledAsQt)) return desc;
  // "Texte (*.dat;*.txt)" loses its ending and gets Qt's "(*.dat *.txt)", so the patterns do not
  // appear twice.
  if (desc.endsWith(spelledAsCore)) return desc.chopped(spelledAsCore.size()) + spelledAsQt;
  return desc + QLatin1Char(' ') + spelledAsQt;
}

}  // namespace

QStringList QtNameFilters(const QString& coreFilter) {
  QStringList filters;
  const QStringList parts = coreFilter.split(QLatin1Char('|'));
  // An odd last part has no partner and is left out: "A|*.a|B" gives one filter.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (QtPatterns(parts[i + 1]).isEmpty()) continue;
    filters << NameFilter(parts[i], parts[i + 1]);
  }
  return filters;
}

QString BareExtension(const QString& extension) {
  QString bare = extension.trimmed();
  while (bare.startsWith(QLatin1Char('.'))) bare.remove(0, 1);
  return bare;
}

QString WithDefaultExtension(const QString& path, const QString& extension) {
  const QString bare = BareExtension(extension);
  if (bare.isEmpty() || path.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
  // Dots in folder names must not count: "/data.d/run" with "dat" becomes "/data.d/run.dat".
  const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  if (fileName.contains(QLatin1Char('.'))) return path;
  return path + QLatin1Char('.') + bare;
}

}  // namespace velnoris
