#pragma once
// A scripted windowing platform for tests: records everything the core shows or asks, answers
// questions and file choices from queues, and lets a test act from inside event dispatching
// (press Stop at a chosen tick, advance a fake clock while the core waits).
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/platform_services.h"

namespace velnoris::test_support {

class FakePlatform : public PlatformServices {
 public:
  // --- What the core showed (all texts cp1252) ---
  std::vector<std::string> messages;     // ShowMessage
  std::vector<std::string> errorBoxes;   // ShowErrorBox
  std::vector<std::string> questions;    // AskYesNoCancel
  std::vector<FileDialogRequest> openRequests, saveRequests;
  std::vector<std::pair<std::string, int>> progressShown;  // caption, percent
  int progressHides = 0;
  bool progressVisible = false;
  bool waitCursor = false;
  int waitCursorChanges = 0;
  int processEventsCalls = 0;
  std::vector<uint32_t> waits;           // maxWaitMs of every WaitForEvents
  std::array<std::string, 6> statusPanels{};
  std::vector<std::pair<int, std::string>> statusPanelLog;
  std::string windowCaption;
  int captionChanges = 0;
  std::vector<bool> actionStates;        // captureRunning of every ActionStatesChanged
  int repaintCount = 0;
  std::vector<int> zoomsApplied;         // percent of every ChartZoomApplied

  // --- What the core will be told ---
  std::deque<Answer> answers;            // AskYesNoCancel; empty queue answers defaultAnswer
  Answer defaultAnswer = Answer::Cancel;
  std::deque<std::vector<std::string>> openChoices;  // empty queue: the user cancels
  std::deque<std::optional<std::string>> saveChoices;
  bool pressCancel = false;              // "Annuler" of the progress window, once offered
  std::vector<bool> cancelOffers;        // every SetProgressCancellable

  // Called from ProcessEvents / WaitForEvents, as dispatched user commands would run.
  std::function<void()> onProcessEvents;
  std::function<void(uint32_t maxWaitMs)> onWait;

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ShowErrorBox(const std::string& text) override { errorBoxes.push_back(text); }
  Answer AskYesNoCancel(const std::string& text) override {
    questions.push_back(text);
    if (answers.empty()) return defaultAnswer;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  void SetProgressCancellable(bool on) override { cancelOffers.push_back(on); }
  bool ProgressCancelRequested() override { return pressCancel && !cancelOffers.empty() && cancelOffers.back(); }
  std::vector<std::string> ChooseOpenFiles(const FileDialogRequest& request) override {
    openRequests.push_back(request);
    if (openChoices.empty()) return {};
    auto choice = openChoices.front();
    openChoices.pop_front();
    return choice;
  }
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override {
    saveRequests.push_back(request);
    if (saveChoices.empty()) return std::nullopt;
    auto choice = saveChoices.front();
    saveChoices.pop_front();
    return choice;
  }
  void ShowProgress(const std::string& caption, int percent) override {
    progressShown.emplace_back(caption, percent);
    progressVisible = true;
  }
  void HideProgress() override {
    ++progressHides;
    progressVisible = false;
  }
  void SetWaitCursor(bool on) override {
    waitCursor = on;
    ++waitCursorChanges;
  }
  void ProcessEvents() override {
    ++processEventsCalls;
    if (onProcessEvents) onProcessEvents();
  }
  void WaitForEvents(uint32_t maxWaitMs) override {
    waits.push_back(maxWaitMs);
    if (onWait) onWait(maxWaitMs);
  }
  void StatusPanelChanged(StatusPanel which, const std::string& text) override {
    const int panel = static_cast<int>(which);
    if (panel >= 0 && panel < static_cast<int>(statusPanels.size()))
      statusPanels[static_cast<std::size_t>(panel)] = text;
    statusPanelLog.emplace_back(panel, text);
  }
  void WindowCaptionChanged(const std::string& caption) override {
    windowCaption = caption;
    ++captionChanges;
  }
  void ActionStatesChanged(bool captureRunning) override { actionStates.push_back(captureRunning); }
  void RepaintChart() override { ++repaintCount; }
  void ChartZoomApplied(int percent) override { zoomsApplied.push_back(percent); }

  // RunLater: at once, or kept for RunLaterTasks when deferLater is set (as an event loop would
  // run them once the command has returned).
  bool deferLater = false;
  std::deque<std::function<void()>> later;
  std::vector<std::string> pluginMessagesNoted;  // PluginMessageNoted
  void RunLater(std::function<void()> task) override {
    if (deferLater) later.push_back(std::move(task));
    else task();
  }
  // Runs what was kept, and what those tasks ask for in turn, at most `cap` tasks.
  void RunLaterTasks(int cap = 100) {
    while (!later.empty() && cap-- > 0) {
      auto task = std::move(later.front());
      later.pop_front();
      task();
    }
  }
  void PluginMessageNoted(const std::string& text) override { pluginMessagesNoted.push_back(text); }
};

}  // namespace velnoris::test_support
