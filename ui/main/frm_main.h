#pragma once
// TfmMain: the program's main window. Its actions are built from the engine's command table and
// run the engine's commands through the one dispatcher; it shows the chart view, the tool bar,
// the menus and the six status panels, and applies the enabling rule. It holds no logic of its
// own beyond binding: what a command does lives in the engine.
#include <QMainWindow>
#include <array>
#include <functional>
#include <map>

#include "engine/command_table.h"
#include "ui/chart/chart_view.h"
#include "ui/platform/window_sink.h"

class QAction;
class QLabel;
class QToolBar;

namespace velnoris {

struct Core;
class QtPlatformServices;
class PacedPanelText;
class CursorReadoutPanel;
class TfmPlugins;

class TfmMain final : public QMainWindow, public WindowSink {
  Q_OBJECT

 public:
  TfmMain(Core& core, QtPlatformServices& platform, QWidget* parent = nullptr);

  QAction* Action(CommandId id) const { return actions_[static_cast<std::size_t>(id)]; }
  QAction* ZoomSwitchItem() const { return zoomSwitch_; }
  QAction* HelpIndexItem() const { return helpIndex_; }
  QLabel* Panel(int index) const { return panels_[static_cast<std::size_t>(index)]; }
  QToolBar* ToolBar() const { return toolBar_; }
  chart::ChartView& Chart() { return *chart_; }
  CursorReadoutPanel& ReadoutPanel() { return *readout_; }

  // Every command's handler (the binding table, ui/main/command_bindings, gives them all at
  // once), and the input configuration dialog opened on a channel by a click on a legend entry
  // (also during a capture: the click does not go through the action's enabled state).
  using CommandHandlers = std::array<std::function<void()>, kCommandCount>;
  void SetCommandHandlers(CommandHandlers handlers, std::function<void(int channel)> inputConfigAt);
  bool HasCommandHandler(CommandId id) const { return static_cast<bool>(handlers_[static_cast<std::size_t>(id)]); }
  // The plug-ins window, which lives as long as the main window; closing it only hides it.
  TfmPlugins& PluginsWindow() { return *plugins_; }
  // Runs a command as its action does: an error goes to the general error box.
  void RunCommand(CommandId id);

  // The configuration question of the closing rules (false: Cancel), and the closing step
  // (placements, then the settings) run once the window may close.
  void SetAskSaveConfig(std::function<bool()> ask) { askSaveConfig_ = std::move(ask); }
  void SetClosingStep(std::function<void()> step) { closingStep_ = std::move(step); }
  // A stop signal or the end of the session: a running capture is stopped (its open record
  // window written), then the closing step runs without questions and the program ends.
  void CloseWithoutQuestions();
  // The closing step has run and the window has closed: the program is ending.
  bool Ended() const { return ended_; }

  // WindowSink
  void StatusPanelChanged(int panel, const QString& text) override;
  void CaptionChanged(const QString& caption) override;
  void ActionStatesChanged(bool captureRunning) override;
  void RepaintChart() override;
  void ChartZoomApplied(int percent) override;
  void PluginMessageNoted(const QString& text) override;
  // Above the six panels; hidden until a plug-in message comes during a capture.
  QLabel* PluginMessagePanel() const { return pluginMessage_; }
  QToolBar* PluginMessageBar() const { return pluginMessageBar_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void UpdateZoomHints();
  void OnZoomSwitch();
  // The engine's zoom switch on the view, its menu item and the three zoom commands.
  void ShowZoomAndPanAllowed(bool allowed);
  void RunClosingStep();
  void OnLegendClick(int channel);

  Core& core_;
  QtPlatformServices& platform_;
  chart::ChartView* chart_ = nullptr;
  CursorReadoutPanel* readout_ = nullptr;
  TfmPlugins* plugins_ = nullptr;  // a child window of this one
  std::array<QAction*, kCommandCount> actions_{};
  CommandHandlers handlers_{};
  std::function<void(int channel)> inputConfig_;
  QAction* zoomSwitch_ = nullptr;
  QAction* helpIndex_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  std::array<QLabel*, 6> panels_{};
  PacedPanelText* runIndicator_ = nullptr;  // owned by its panel
  QLabel* pluginMessage_ = nullptr;
  QToolBar* pluginMessageBar_ = nullptr;
  std::function<bool()> askSaveConfig_;
  std::function<void()> closingStep_;
  bool closingStepDone_ = false;
  bool quitAfterCapture_ = false;
  bool ended_ = false;
  int captureLoops_ = 0;  // Start commands running now (a capture loop, possibly nested)
};

}  // namespace velnoris
