#pragma once
// The pictures of the commands: the desktop theme's icon by its freedesktop name, or Qt's own
// standard picture where the theme has none, so that every command has one on a bare system.
#include <QIcon>

#include "engine/command_table.h"

namespace velnoris {

// An empty icon for CommandIcon::None.
QIcon CommandIconOf(CommandIcon icon);

}  // namespace velnoris
