#pragma once
// Where the program's windows were and how large they were: the four keys of each window in the
// section "FormsSizeAndPos" of the settings file, and the rule that puts a window back on a
// screen when the screens have changed since.
//
// Everything here is plain data: the windowing code measures its windows and screens, asks
// ApplyFormPlacement for the bounds, and applies them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/ini_profile_file.h"

namespace velnoris {

inline constexpr std::string_view kFormsSizeAndPosSection = "FormsSizeAndPos";

// Outer bounds of a window, or a screen's rectangle, in pixels of the desktop.
struct FormBounds {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;

  friend bool operator==(const FormBounds&, const FormBounds&) = default;
};

// The four saved values of one window; -1 (a missing key) means "leave as designed".
struct SavedFormPlacement {
  int32_t left = -1;
  int32_t top = -1;
  int32_t width = -1;
  int32_t height = -1;

  friend bool operator==(const SavedFormPlacement&, const SavedFormPlacement&) = default;
};

// The keys of a window: name + "_Left", "_Top", "_Width", "_Height".
SavedFormPlacement ReadFormPlacement(const IniProfileFile& ini, std::string_view formName);
// Writes left, top, width and height, in this order (the text in memory; the caller saves).
void WriteFormPlacement(IniProfileFile& ini, std::string_view formName, const FormBounds& bounds);

// The bounds a window gets from its saved values.
//   current:   the window's bounds now (as designed, or as placed so far)
//   resizable: only a window with a sizeable border takes the saved width and height
//   screens:   the screens' rectangles, the primary screen first; none means nothing to fit
// Negative saved values keep the current ones. The window is then fitted to the screen it lies
// on most (the primary screen when it touches none): a window whose right or bottom edge passes
// that screen's is centred on it along that axis (so is a window that touches no screen, along
// an axis where it ends before the screen begins), and a window larger than the screen less
// five pixels in both directions fills it less ten pixels from its top left corner.
FormBounds ApplyFormPlacement(const FormBounds& current, bool resizable,
                              const SavedFormPlacement& saved,
                              const std::vector<FormBounds>& screens);

// One window as the settings file sees it.
struct PlacedForm {
  std::string name;    // the window's name, e.g. "fmMain"
  FormBounds bounds;   // its outer bounds now
  bool resizable = false;
};

// Reads the saved values of every window from the settings file and gives each its new bounds,
// in the order given. Without the file nothing is read and every window keeps its bounds.
std::vector<FormBounds> RestoreFormPlacements(const std::string& settingsFile,
                                              const std::vector<PlacedForm>& forms,
                                              const std::vector<FormBounds>& screens);
// Writes the bounds of every window, in the order given, and saves the file once; every other
// line of the file stays as it was. Throws Error("Impossible d'écrire dans <path>") when the
// file cannot be written (it is then unchanged).
void SaveFormPlacements(const std::string& settingsFile, const std::vector<PlacedForm>& forms);

}  // namespace velnoris
