#pragma once
// A platform that shows nothing and asks nothing: questions are answered No, file choices
// cancelled. For benchmarks and fuzz targets, where what the core shows does not matter.
#include <string>
#include <vector>

#include "common/platform_services.h"

namespace velnoris::test_support {

class SilentPlatform final : public PlatformServices {
 public:
  void ShowMessage(const std::string&) override {}
  void ShowErrorBox(const std::string&) override {}
  Answer AskYesNoCancel(const std::string&) override { return Answer::No; }
  std::vector<std::string> ChooseOpenFiles(const FileDialogRequest&) override { return {}; }
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest&) override { return std::nullopt; }
  void ShowProgress(const std::string&, int) override {}
  void HideProgress() override {}
  void SetWaitCursor(bool) override {}
  void ProcessEvents() override {}
  void WaitForEvents(uint32_t) override {}
  void StatusPanelChanged(StatusPanel, const std::string&) override {}
  void ChartZoomApplied(int) override {}
  void WindowCaptionChanged(const std::string&) override {}
  void ActionStatesChanged(bool) override {}
  void RepaintChart() override {}
};

}  // namespace velnoris::test_support
