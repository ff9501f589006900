#pragma once
// Qt's own texts (the buttons of message boxes, the file dialogs) in French, from the Qt
// translations of the system.
#include <QString>

class QApplication;

namespace velnoris {

// The folder and file the translations are read from.
QString QtTranslationsFolder();
QString QtBaseFrenchFile();

// Installs the French translation of Qt's base texts in `app` (which owns it). False, with
// nothing installed, when the file is missing or unreadable.
bool InstallFrenchTranslations(QApplication& app);

}  // namespace velnoris
