/*
 * Stores window bounds as four integer keys per window in an INI file and turns the stored values
 * back into bounds that suit the present screens. On restore, the values of a window pass from
 * ReadFormPlacement to ApplyFormPlacement, which lays them over the current bounds, picks one
 * screen with ScreenOf and adjusts each axis with FitAxis. On saving, the keys are set window by
 * window and a single Save follows. Nothing is kept between calls: each restore or save opens the
 * settings file anew.
 */
#include "files/form_placement.h"

#include <algorithm>

namespace velnoris {

namespace {

// Placement keys hold integers only: the decimal separator never comes into play.
constexpr char kAnySeparator = '.';

std::string Key(std::string_view formName, std::string_view suffix) {
  std::string key(formName);
  key += suffix;
  return key;
}

// The shared span of an axis runs from the larger start to the smaller end: a window at left 1800,
// 400 wide, shares 120 columns with a screen spanning 0 to 1920. The sums are made in 64 bits
// because left + width may pass the int32_t range.
int64_t OverlapArea(const FormBounds& a, const FormBounds& b) {
  const int64_t x0 = std::max<int64_t>(a.left, b.left);
  const int64_t x1 = std::min<int64_t>(int64_t{a.left} + a.width, int64_t{b.left} + b.width);
  const int64_t y0 = std::max<int64_t>(a.top, b.top);
  const int64_t y1 = std::min<int64_t>(int64_t{a.top} + a.height, int64_t{b.top} + b.height);
  // Both spans must be positive before they are multiplied, as two negative ones would give a
  // positive area. Rectangles that merely share an edge count as 0.
  return (x1 > x0 && y1 > y0) ? (x1 - x0) * (y1 - y0) : 0;
}

// The screen the window lies on most; the primary one when it touches none (offScreen).
const FormBounds& ScreenOf(const FormBounds& window, const std::vector<FormBounds>& screens,
                           bool& offScreen) {
  // The list must not be empty here; ApplyFormPlacement returns before the call when it is.
  const FormBounds* best = &screens.front();
  int64_t bestArea = 0;
  for (const FormBounds& screen : screens) {
    const int64_t area = OverlapArea(window, screen);
    // The strict comparison keeps the earlier screen on a tie, and keeps the first one when no
    // screen overlaps.
    if (area > bestArea) {
      best = &screen;
      bestArea = area;
    }
  }
  offScreen = bestArea == 0;
  return *best;
}

// Centres one axis on the screen when the far edge passes the screen's, or, for a window that
// touches no screen, when it ends before the screen begins. The quotient is truncated toward
// zero, so a window wider than the screen starts a little before its edge.
int32_t FitAxis(int32_t start, int32_t size, int32_t screenStart, int32_t screenSize,
                bool offScreen) {
  const int64_t end = int64_t{start} + size;
  const int64_t screenEnd = int64_t{screenStart} + screenSize;
  if (screenEnd < end || (offScreen && end <= screenStart)) {
    // For a screen from 0 to 1920, a window of 1000 starting at 1500 ends at 2500 and moves to
    // (1920 - 1000) / 2 = 460. One of 2001 gets -81 / 2, so it starts at -40.
    return static_cast<int32_t>(screenStart + (int64_t{screenSize} - size) / 2);
  }
  return start;
}

}  // namespace

SavedFormPlacement ReadFormPlacement(const IniProfileFile& ini, std::string_view formName) {
  SavedFormPlacement saved;
  saved.left = ini.ReadInteger(kFormsSizeAndPosSection, Key(formName, "_Left"), -1);
  saved.top = ini.ReadInteger(kFormsSizeAndPosSection, Key(formName, "_Top"), -1);
  saved.width = ini.ReadInteger(kFormsSizeAndPosSection, Key(formName, "_Width"), -1);
  saved.height = ini.ReadInteger(kFormsSizeAndPosSection, Key(formName, "_Height"), -1);
  return saved;
}

void WriteFormPlacement(IniProfileFile& ini, std::string_view formName, const FormBounds& bounds) {
  ini.WriteInteger(kFormsSizeAndPosSection, Key(formName, "_Left"), bounds.left);
  ini.WriteInteger(kFormsSizeAndPosSection, Key(formName, "_Top"), bounds.top);
  ini.WriteInteger(kFormsSizeAndPosSection, Key(formName, "_Width"), bounds.width);
  ini.WriteInteger(kFormsSizeAndPosSection, Key(formName, "_Height"), bounds.height);
}

FormBounds ApplyFormPlacement(const FormBounds& current, bool resizable,
                              const SavedFormPlacement& saved,
                              const std::vector<FormBounds>& screens) {
  FormBounds b = current;
  if (saved.left >= 0) b.left = saved.left;
  if (saved.top >= 0) b.top = saved.top;
  if (resizable) {
    if (saved.width >= 0) b.width = saved.width;
    if (saved.height >= 0) b.height = saved.height;
  }
  if (screens.empty()) return b;

  bool offScreen = false;
  const FormBounds& screen = ScreenOf(b, screens, offScreen);
  // offScreen was settled before either axis moves, so both axes are judged by where the window
  // lay at first.
  b.left = FitAxis(b.left, b.width, screen.left, screen.width, offScreen);
  b.top = FitAxis(b.top, b.height, screen.top, screen.height, offScreen);
  // Tested after the fitting because it replaces the centred position. On a 1920 by 1080 screen, a
  // window of 1916 by 1076 becomes 1910 by 1070 in the screen's top left corner; if just one
  // direction is that large, the size stays.
  if (screen.width - 5 < b.width && screen.height - 5 < b.height) {
    b.width = screen.width - 10;
    b.height = screen.height - 10;
    b.top = screen.top;
    b.left = screen.left;
  }
  return b;
}

std::vector<FormBounds> RestoreFormPlacements(const std::string& settingsFile,
                                              const std::vector<PlacedForm>& forms,
                                              const std::vector<FormBounds>& screens) {
  std::vector<FormBounds> placed;
  placed.reserve(forms.size());
  const IniProfileFile ini(settingsFile, kAnySeparator);
  for (const PlacedForm& form : forms) {
    // Without the file the bounds are not fitted to the screens either. Each form adds one entry,
    // so callers can match results to forms by index.
    placed.push_back(ini.FileExisted()
                         ? ApplyFormPlacement(form.bounds, form.resizable,
                                              ReadFormPlacement(ini, form.name), screens)
                         : form.bounds);
  }
  return placed;
}

void SaveFormPlacements(const std::string& settingsFile, const std::vector<PlacedForm>& forms) {
  IniProfileFile ini(settingsFile, kAnySeparator);
  for (const PlacedForm& form : forms) WriteFormPlacement(ini, form.name, form.bounds);
  ini.Save();
}

}  // namespace velnoris
