/*
 * Brings file paths from drops, from other starts of the program and from a menu to a callback
 * that opens them. FileDropTarget calls it straight from the drop event, HandedOverFiles collects
 * paths and calls it from a timer once busy_ returns false, and the menu calls it with the path of
 * the entry picked.
 */
#include "ui/main/given_files_qt.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "files/recent_files.h"
#include "ui/base/core_text.h"

namespace velnoris {

std::vector<std::string> LocalFilesOf(const QList<QUrl>& urls) {
  std::vector<std::string> files;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) return {};
    files.push_back(PathToCore(url.toLocalFile()));
  }
  return files;
}

std::vector<std::string> PathsToCore(const QStringList& paths) {
  std::vector<std::string> files;
  for (const QString& path : paths) files.push_back(PathToCore(path));
  return files;
}

FileDropTarget::FileDropTarget(QMainWindow& window, std::function<void(const std::vector<std::string>&)> open)
    : QObject(&window), open_(std::move(open)) {
  window.setAcceptDrops(true);
  window.installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
    auto* drag = static_cast<QDragMoveEvent*>(event);
    const QMimeData* data = drag->mimeData();
    if (data != nullptr && data->hasUrls() && !LocalFilesOf(data->urls()).empty()) {
      drag->acceptProposedAction();
    } else {
      drag->ignore();
    }
    // Handled either way, so that the window's own drag handling cannot change the answer.
    return true;
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    const auto files = data != nullptr ? LocalFilesOf(data->urls()) : std::vector<std::string>();
    if (files.empty()) return false;
    drop->acceptProposedAction();
    open_(files);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

HandedOverFiles::HandedOverFiles(std::function<bool()> busy,
                                 std::function<void(const std::vector<std::string>&)> open, QObject* parent)
    : QObject(parent), busy_(std::move(busy)), open_(std::move(open)) {
  retry_.setInterval(100);
  connect(&retry_, &QTimer::timeout, this, &HandedOverFiles::Deliver);
}

void HandedOverFiles::Add(const std::vector<std::string>& files) {
  // Batches that arrive before delivery are joined: {a} then {b} reach open_ as one call with a,
  // b.
  pending_.insert(pending_.end(), files.begin(), files.end());
  retry_.start();  // from the event loop, never inside the call that received them
}

void HandedOverFiles::Deliver() {
  if (pending_.empty()) {
    retry_.stop();
    return;
  }
  // The timer keeps running, so the question is asked again 100 ms later.
  if (busy_()) return;
  // Timer and list are cleared before open_ runs: if it spins an event loop, files added meanwhile
  // form a new batch and these are not delivered twice.
  retry_.stop();
  const std::vector<std::string> files = std::move(pending_);
  pending_.clear();
  open_(files);
}

QMenu* AddRecentFilesMenu(QMenu& fileMenu, const RecentFiles& recentFiles,
                          std::function<void(const std::string&)> open) {
  // The literal is split because a hex escape would run on through "c" and "e", which are hex
  // digits too.
  auto* recent = new QMenu(FromCore("Fichiers r\xE9" "cents"), &fileMenu);
  recent->setObjectName(QStringLiteral("mnuRecentFiles"));
  // Ends as the last separator: "Open, ---, Quit" becomes "Open, ---, recent, ---, Quit". With no
  // separator it stays null and the submenu goes to the end.
  QAction* before = nullptr;
  for (QAction* action : fileMenu.actions())
    if (action->isSeparator()) before = action;
  fileMenu.insertMenu(before, recent);
  fileMenu.insertSeparator(recent->menuAction());
  // Holds recentFiles by reference, so the list must outlive the menu.
  auto rebuild = [recent, &recentFiles, open] {
    recent->clear();
    int number = 0;
    for (const std::string& file : recentFiles.files) {
      const QString path = PathFromCore(file);
      QString name = QFileInfo(path).fileName();
      name.replace(QLatin1Char('&'), QStringLiteral("&&"));
      // The third file "R&D.dat" gives "&3 R&&D.dat". The name goes in last, so a "%1" inside it
      // is not replaced.
      QAction* entry = recent->addAction(QStringLiteral("&%1 %2").arg(++number).arg(name));
      entry->setToolTip(path);
      entry->setStatusTip(path);
      QObject::connect(entry, &QAction::triggered, recent, [open, file] { open(file); });
    }
    if (number == 0) recent->addAction(FromCore("(aucun)"))->setEnabled(false);
  };
  QObject::connect(recent, &QMenu::aboutToShow, recent, rebuild);
  rebuild();
  return recent;
}

}  // namespace velnoris
