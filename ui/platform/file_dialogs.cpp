/*
 * Runs the open and save dialogs. Both choosers take the same path: pick an existing start folder,
 * set up a FolderCheckingFileDialog, run it modally and, once accepted, store the folder it was
 * left in through lastFolder. Cancelling gives an empty result and leaves lastFolder untouched.
 */
#include "ui/platform/file_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include "ui/platform/file_dialog_filters.h"

namespace velnoris {

FolderCheckingFileDialog::FolderCheckingFileDialog(QWidget* parent) : QFileDialog(parent) {
  // Qt's own dialog: a desktop's native one would show its own language and skip the checks.
  setOption(QFileDialog::DontUseNativeDialog, true);
}

QString FolderCheckingFileDialog::MissingFolderText(const QString& path) {
  return QStringLiteral("%1\nLe dossier n'existe pas.\nV\u00e9rifiez le chemin d'acc\u00e8s et "
                        "r\u00e9essayez.")
      .arg(QDir::toNativeSeparators(path));
}

void FolderCheckingFileDialog::accept() {
  if (acceptMode() == QFileDialog::AcceptSave) {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
      const QFileInfo chosen(files.first());
      // A name that is itself an existing folder goes on to the base class; otherwise its parent
      // folder has to exist.
      if (!chosen.isDir() && !QFileInfo(chosen.absolutePath()).isDir()) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), MissingFolderText(chosen.absolutePath()),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        // Leaving without the base accept() keeps the dialog open, so the user can correct the
        // name.
        return;
      }
    }
  }
  QFileDialog::accept();
}

void SetUpFileDialog(QFileDialog& dialog, QFileDialog::AcceptMode mode,
                     const FileDialogSetup& setup) {
  dialog.setAcceptMode(mode);
  if (mode == QFileDialog::AcceptSave) {
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setFileMode(setup.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  const QStringList filters = QtNameFilters(setup.coreFilter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  // Qt completes the name with this suffix before it asks about replacing, so "run" is checked as
  // "run.dat".
  dialog.setDefaultSuffix(BareExtension(setup.defaultExtension));
  if (!setup.directory.isEmpty() && QFileInfo(setup.directory).isDir()) {
    dialog.setDirectory(setup.directory);
  }
}

namespace {

// The requested folder wins, then the last one used, then the current directory. Both stored
// folders are tested again, as they may have been removed since.
QString StartFolder(const FileDialogSetup& setup, const QString& lastFolder) {
  if (!setup.directory.isEmpty() && QFileInfo(setup.directory).isDir()) return setup.directory;
  if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir()) return lastFolder;
  return QDir::currentPath();
}

}  // namespace

QStringList ChooseFilesToOpen(QWidget* parent, const FileDialogSetup& setup, QString& lastFolder) {
  FolderCheckingFileDialog dialog(parent);
  // The start folder is put into a copy, as the caller's setup is const.
  FileDialogSetup started = setup;
  started.directory = StartFolder(setup, lastFolder);
  SetUpFileDialog(dialog, QFileDialog::AcceptOpen, started);
  if (dialog.exec() != QDialog::Accepted) return {};
  lastFolder = dialog.directory().absolutePath();
  return dialog.selectedFiles();
}

QString ChooseFileToSave(QWidget* parent, const FileDialogSetup& setup, QString& lastFolder) {
  FolderCheckingFileDialog dialog(parent);
  FileDialogSetup started = setup;
  started.directory = StartFolder(setup, lastFolder);
  SetUpFileDialog(dialog, QFileDialog::AcceptSave, started);
  if (dialog.exec() != QDialog::Accepted) return {};
  lastFolder = dialog.directory().absolutePath();
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return {};
  return WithDefaultExtension(files.first(), setup.defaultExtension);
}

}  // namespace velnoris
