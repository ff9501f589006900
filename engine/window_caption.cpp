/*
 * Builds the window title from the base text and the file's bare name, stores it, then passes it
 * to the platform.
 */
#include "engine/window_caption.h"

#include "common/paths.h"
#include "engine/core.h"  // kWindowCaptionBase

namespace velnoris {

void UpdateWindowCaption(std::string& windowCaption, PlatformServices& platform,
                         const std::string& fileName) {
  windowCaption = std::string(kWindowCaptionBase) + " - " + PathForText(ExtractFileName(fileName));
  platform.WindowCaptionChanged(windowCaption);
}

}  // namespace velnoris
