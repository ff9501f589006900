#pragma once
// The texts of the six status-bar panels, and the platform told of each change. The capture
// sets some panels on every tick, mostly to the text already shown: such a set tells nobody.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/platform_services.h"

namespace velnoris {

class StatusPanels {
 public:
  explicit StatusPanels(PlatformServices& platform) : platform_(platform) {}
  StatusPanels(const StatusPanels&) = delete;
  StatusPanels& operator=(const StatusPanels&) = delete;

  void Set(StatusPanel panel, std::string_view text) {
    std::string& shown = texts_[Index(panel)];
    if (shown == text) return;
    shown.assign(text);
    platform_.StatusPanelChanged(panel, shown);
  }
  const std::string& Text(StatusPanel panel) const { return texts_[Index(panel)]; }
  // By number, 0 to kStatusPanelCount - 1.
  const std::string& operator[](std::size_t index) const { return texts_[index]; }

 private:
  static std::size_t Index(StatusPanel panel) { return static_cast<std::size_t>(panel); }

  PlatformServices& platform_;
  std::array<std::string, kStatusPanelCount> texts_{};
};

}  // namespace velnoris
