#pragma once
// The ways files reach the window without its file dialogs, each ending in OpenGivenFiles: a
// drop of files from a file manager, and the "Fichiers récents" submenu of Fichier.
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QMainWindow;
class QMenu;

namespace velnoris {

struct RecentFiles;

// Local files (paths as the core takes them) from a list of URLs; empty when any is not a
// local file, so that a drop of a web link is refused whole.
std::vector<std::string> LocalFilesOf(const QList<QUrl>& urls);
std::vector<std::string> PathsToCore(const QStringList& paths);

// The main window accepts dropped local files and gives them to `open`.
class FileDropTarget final : public QObject {
  Q_OBJECT

 public:
  FileDropTarget(QMainWindow& window, std::function<void(const std::vector<std::string>&)> open);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const std::vector<std::string>&)> open_;
};

// Files handed over by a later start wait here until the window is free for them: the socket is
// also served while a modal dialog runs or a slow plug-in call is waited for, and a command must
// not start inside either. `busy` says whether that is the case now; `open` receives the files
// once it is not, in the order they came.
class HandedOverFiles final : public QObject {
  Q_OBJECT

 public:
  HandedOverFiles(std::function<bool()> busy, std::function<void(const std::vector<std::string>&)> open,
                  QObject* parent = nullptr);
  void Add(const std::vector<std::string>& files);
  bool Waiting() const { return !pending_.empty(); }

 private:
  void Deliver();

  std::function<bool()> busy_;
  std::function<void(const std::vector<std::string>&)> open_;
  std::vector<std::string> pending_;
  QTimer retry_;
};

// "Fichiers récents" in `fileMenu`, between separators before its last entry: rebuilt from core.recentFiles each
// time it opens, "&1 name" ... with the full path as tool tip; empty: one disabled entry.
QMenu* AddRecentFilesMenu(QMenu& fileMenu, const RecentFiles& recentFiles,
                          std::function<void(const std::string&)> open);

}  // namespace velnoris
