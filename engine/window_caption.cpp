/*
 * Composes the window title, keeps it in the core, then notifies the platform with that stored
 * text.
 */
#include "engine/window_caption.h"

#include "common/paths.h"
#include "engine/core.h"

namespace velnoris {

void UpdateWindowCaption(Core& core, const std::string& fileName) {
  core.windowCaption = std::string(kWindowCaptionBase) + " - " + PathForText(ExtractFileName(fileName));
  core.platform.WindowCaptionChanged(core.windowCaption);
}

}  // namespace velnoris
