#pragma once
// The open and save dialogs of the program: Qt's own dialog (so its texts follow the program's
// French translations on every desktop), the core's filters and default extension, a starting
// folder, and a save dialog that asks before replacing a file and accepts only a name in an
// existing folder.
#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace velnoris {

struct FileDialogSetup {
  QString coreFilter;        // "Description|*.ext|..."
  QString defaultExtension;  // appended to a name typed without extension
  QString directory;         // where the dialog starts; empty: where it was left last time
  bool multiSelect = false;  // open dialogs only
};

// A file dialog that refuses, with a message, a name whose folder does not exist.
class FolderCheckingFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit FolderCheckingFileDialog(QWidget* parent);
  // The folder text of the refusal message, for a missing folder `path`.
  static QString MissingFolderText(const QString& path);

 public slots:
  void accept() override;
};

// Sets a dialog up for one choice (filters, extension, folder, selection mode).
void SetUpFileDialog(QFileDialog& dialog, QFileDialog::AcceptMode mode, const FileDialogSetup& setup);

// The files chosen, empty when cancelled. `lastFolder` holds where the dialog was left, the
// start for the next request without a folder, as a dialog shared by all commands does.
QStringList ChooseFilesToOpen(QWidget* parent, const FileDialogSetup& setup, QString& lastFolder);
// The file chosen (with the default extension when typed without one), empty when cancelled.
QString ChooseFileToSave(QWidget* parent, const FileDialogSetup& setup, QString& lastFolder);

}  // namespace velnoris
