#include "series/system_colors.h"

#include <array>

namespace velnoris::series {

namespace {

constexpr uint32_t Bgr(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// Indexed as the system colours are: scroll bar 0, desktop 1, ... menu bar 30. The values are
// the "Windows Standard" scheme of the 9x and NT 4 desktops.
constexpr std::array<uint32_t, 31> kClassic = {
    Bgr(192, 192, 192),  // 0  scroll bar
    Bgr(0, 128, 128),    // 1  desktop
    Bgr(0, 0, 128),      // 2  active caption
    Bgr(128, 128, 128),  // 3  inactive caption
    Bgr(192, 192, 192),  // 4  menu
    Bgr(255, 255, 255),  // 5  window
    Bgr(0, 0, 0),        // 6  window frame
    Bgr(0, 0, 0),        // 7  menu text
    Bgr(0, 0, 0),        // 8  window text
    Bgr(255, 255, 255),  // 9  caption text
    Bgr(192, 192, 192),  // 10 active border
    Bgr(192, 192, 192),  // 11 inactive border
    Bgr(128, 128, 128),  // 12 application workspace
    Bgr(0, 0, 128),      // 13 highlight
    Bgr(255, 255, 255),  // 14 highlight text
    Bgr(192, 192, 192),  // 15 button face
    Bgr(128, 128, 128),  // 16 button shadow
    Bgr(128, 128, 128),  // 17 grey text
    Bgr(0, 0, 0),        // 18 button text
    Bgr(192, 192, 192),  // 19 inactive caption text
    Bgr(255, 255, 255),  // 20 button highlight
    Bgr(0, 0, 0),        // 21 3D dark shadow
    Bgr(223, 223, 223),  // 22 3D light
    Bgr(0, 0, 0),        // 23 tooltip text
    Bgr(255, 255, 225),  // 24 tooltip background
    Bgr(192, 192, 192),  // 25 (unused index: button face)
    Bgr(0, 0, 255),      // 26 hot-tracked item
    Bgr(16, 132, 208),   // 27 active caption gradient
    Bgr(181, 181, 181),  // 28 inactive caption gradient
    Bgr(0, 0, 128),      // 29 menu highlight
    Bgr(192, 192, 192),  // 30 menu bar
};

}  // namespace

uint32_t SystemColorBgr(uint32_t index) { return index < kClassic.size() ? kClassic[index] : 0; }

uint32_t ResolveColorBgr(uint32_t color) {
  if ((color >> 24) == 0x80) return SystemColorBgr(color & 0xFF);
  return color & 0x00FFFFFF;
}

}  // namespace velnoris::series
