/*
 * Loads Qt's French base texts from the Qt installation and installs them for the whole
 * application.
 */
#include "ui/platform/french_translations.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace velnoris {

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QString QtBaseFrenchFile() { return QDir(QtTranslationsFolder()).filePath(QStringLiteral("qtbase_fr.qm")); }

bool InstallFrenchTranslations(QApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QtBaseFrenchFile()) || !QApplication::installTranslator(translator)) {
    // The translator is a child of `app`; deleting it now avoids keeping a useless one until exit.
    delete translator;
    return false;
  }
  return true;
}

}  // namespace velnoris
