/*
 * Finds a command's picture by walking a constant table whose rows pair the icon value with a
 * theme name and a Qt standard picture. The first matching row decides, and a value that has no
 * row gives an empty icon.
 */
#include "ui/main/action_icons.h"

#include <QApplication>
#include <QStyle>

namespace velnoris {
namespace {

struct IconSource {
  CommandIcon icon;
  const char* themeName;
  QStyle::StandardPixmap fallback;
};

constexpr IconSource kSources[] = {
    {CommandIcon::New, "document-new", QStyle::SP_FileIcon},
    {CommandIcon::Open, "document-open", QStyle::SP_DialogOpenButton},
    {CommandIcon::Save, "document-save", QStyle::SP_DialogSaveButton},
    {CommandIcon::Copy, "edit-copy", QStyle::SP_FileDialogContentsView},
    {CommandIcon::Paste, "edit-paste", QStyle::SP_FileDialogDetailedView},
    {CommandIcon::Print, "document-print", QStyle::SP_DriveDVDIcon},
    {CommandIcon::InputConfig, "preferences-other", QStyle::SP_FileDialogListView},
    {CommandIcon::Stop, "media-playback-stop", QStyle::SP_MediaStop},
    {CommandIcon::Start, "media-playback-start", QStyle::SP_MediaPlay},
    {CommandIcon::Options, "preferences-system", QStyle::SP_ComputerIcon},
    {CommandIcon::Erase, "edit-clear", QStyle::SP_DialogResetButton},
    {CommandIcon::ZoomOut, "zoom-out", QStyle::SP_ArrowDown},
    {CommandIcon::ZoomIn, "zoom-in", QStyle::SP_ArrowUp},
    {CommandIcon::ZoomReset, "zoom-original", QStyle::SP_BrowserReload},
    {CommandIcon::Test, "system-run", QStyle::SP_DialogApplyButton},
    {CommandIcon::AlarmReset, "view-refresh", QStyle::SP_MessageBoxWarning},
    {CommandIcon::Quit, "application-exit", QStyle::SP_DialogCloseButton},
};

}  // namespace

QIcon CommandIconOf(CommandIcon icon) {
  for (const IconSource& source : kSources) {
    if (source.icon != icon) continue;
    // The fallback comes from the application's style, so a QApplication must exist before this is
    // called. For Stop, fromTheme gets "media-playback-stop" with the SP_MediaStop picture behind
    // it, which is returned when the theme lacks that name.
    const QIcon fallback = QApplication::style()->standardIcon(source.fallback);
    return QIcon::fromTheme(QString::fromLatin1(source.themeName), fallback);
  }
  return {};
}

}  // namespace velnoris
