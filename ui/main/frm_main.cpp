#include "ui/main/frm_main.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "engine/capture_loop.h"
#include "engine/chart_commands.h"
#include "engine/close_query.h"
#include "engine/command_dispatch.h"
#include "engine/config_commands.h"
#include "engine/core.h"
#include "ui/base/core_text.h"
#include "ui/base/form_font.h"
#include "ui/main/action_icons.h"
#include "ui/main/paced_panel_text.h"
#include "ui/main/panel_label.h"
#include "ui/main/cursor_readout_panel.h"
#include "ui/platform/modal_windows.h"
#include "ui/platform/qt_platform_services.h"
#include "ui/windows/frm_plugins.h"

namespace velnoris {
namespace {

using C = CommandId;

// A hint with a lone CR between its lines, as a tool tip shows it.
QString HintText(const std::string& cp1252) { return FromCore(cp1252).replace(QChar('\r'), QChar('\n')); }

// The tool tip names the key that runs the command: "Démarrer acquisition (F9)".
QString ToolTipOf(const CommandInfo& info) {
  QString tip = HintText(info.caption);
  if (*info.shortcut != '\0') tip += QStringLiteral(" (%1)").arg(QString::fromLatin1(info.shortcut));
  return tip;
}

// Width and alignment of the six panels, from the left. The last one takes the rest.
struct PanelLayout {
  int width;
  Qt::Alignment alignment;
  const char* name;
};
// The row order is the panel index StatusPanelChanged takes, so moving a row also moves the text
// sent to that number. The count must match panels_.
constexpr std::array<PanelLayout, 6> kPanels{{
    {24, Qt::AlignCenter, "Indicateur d'acquisition"},
    {90, Qt::AlignLeft | Qt::AlignVCenter, "Plugin actif"},
    {100, Qt::AlignLeft | Qt::AlignVCenter, "Ports"},
    {100, Qt::AlignLeft | Qt::AlignVCenter, "Alarmes"},
    {100, Qt::AlignLeft | Qt::AlignVCenter, "Enregistrement"},
    {50, Qt::AlignLeft | Qt::AlignVCenter, "Etat de l'acquisition"},
}};

}  // namespace

TfmMain::TfmMain(Core& core, QtPlatformServices& platform, QWidget* parent)
    : QMainWindow(parent), core_(core), platform_(platform) {
  setObjectName(QStringLiteral("fmMain"));
  setFont(ArialFont(8));
  setWindowTitle(FromCore(core_.windowCaption));
  resize(628, 450);
  auto* centre = new QWidget(this);
  chart_ = new chart::ChartView(core_.series, centre);
  chart_->setObjectName(QStringLiteral("chart"));
  readout_ = new CursorReadoutPanel(centre);
  auto* column = new QVBoxLayout(centre);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(chart_, 1);
  column->addWidget(readout_);
  setCentralWidget(centre);
  BindChartCursor(*chart_, *readout_, core_);
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  plugins_ = new TfmPlugins(this);
  plugins_->setObjectName(QStringLiteral("fmPlugins"));
  chart_->SetLegendClickHandler([this](int channel) { OnLegendClick(channel); });
  askSaveConfig_ = [this] { return AskSaveConfigBeforeClose(core_); };
  ShowZoomAndPanAllowed(core_.ZoomAndPanAllowed);
  ChartZoomApplied(core_.CurrentZoom);  // the view and the hints start from the engine's zoom
  ActionStatesChanged(false);
}

void TfmMain::CreateActions() {
  for (const CommandInfo& info : kCommands) {
    auto* action = new QAction(CommandIconOf(info.icon), FromCore(info.caption), this);
    action->setObjectName(QString::fromLatin1(info.name));
    // The hint is the tool tip. No status tip: the status bar keeps its six panels in view.
    action->setToolTip(ToolTipOf(info));
    if (*info.shortcut != '\0') action->setShortcut(QKeySequence(QString::fromLatin1(info.shortcut)));
    const CommandId id = info.id;
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    addAction(action);  // the shortcuts work without a menu, ActPluginGetInputsLabel's too
    actions_[static_cast<std::size_t>(id)] = action;
  }
  zoomSwitch_ = new QAction(FromCore("Permettre Zoom et D\xE9placement"), this);
  zoomSwitch_->setCheckable(true);
  zoomSwitch_->setChecked(true);
  connect(zoomSwitch_, &QAction::triggered, this, &TfmMain::OnZoomSwitch);
  helpIndex_ = new QAction(FromCore("Index de l'aide"), this);
  helpIndex_->setEnabled(false);  // no help file behind it
}

void TfmMain::CreateMenus() {
  auto add = [this](QMenu* menu, std::initializer_list<int> items) {
    for (int item : items) {
      if (item < 0) menu->addSeparator();
      else menu->addAction(actions_[static_cast<std::size_t>(item)]);
    }
  };
  auto id = [](C c) { return static_cast<int>(c); };
  constexpr int kSep = -1;
  // Alt + the underlined letter opens each menu: F, E, C, A, D.
  QMenu* file = menuBar()->addMenu(QStringLiteral("&Fichier"));
  add(file, {id(C::DataOpen), id(C::DataInsert), id(C::DataSave), id(C::DataSaveAs),
             id(C::ChartExportBitmap), id(C::ChartExportMetafile), id(C::ChartExport), kSep,
             id(C::PrinterSetup), id(C::ChartPrintPreview), id(C::ChartPrint), kSep, id(C::ConfigNew), id(C::ConfigOpen), id(C::ConfigSave),
             id(C::ConfigSaveAs), kSep, id(C::ShowPluginsList), kSep, id(C::Close)});
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edition"));
  add(edit, {id(C::ChartCopyToClipboardBitmap), id(C::ChartCopyToClipboardMetafile), kSep,
             id(C::ShowFormOptions)});
  QMenu* capture = menuBar()->addMenu(QStringLiteral("A&cquisition"));
  add(capture, {id(C::ShowHardwareInterface), kSep, id(C::ConfigEdit), kSep, id(C::CaptureStart),
                id(C::CaptureStop), kSep, id(C::CaptureRunTest), kSep, id(C::CaptureDoResetHard)});
  QMenu* view = menuBar()->addMenu(QStringLiteral("&Affichage"));
  view->addAction(zoomSwitch_);
  add(view, {id(C::ChartZoomMinus), id(C::ChartZoomPlus), id(C::ChartZoomReset), kSep,
             id(C::AlarmResetCount), kSep, id(C::ChartClearAll), kSep, id(C::ChartReinitSeries)});
  QMenu* help = menuBar()->addMenu(QStringLiteral("Ai&de"));
  help->addAction(helpIndex_);
  help->addSeparator();
  add(help, {id(C::ShowFormAbout)});
}

void TfmMain::CreateToolBar() {
  toolBar_ = addToolBar(QStringLiteral("Outils"));
  toolBar_->setObjectName(QStringLiteral("tbMain"));
  toolBar_->setMovable(false);
  toolBar_->setFixedHeight(29);
  toolBar_->setIconSize(QSize(16, 16));
  const std::initializer_list<std::initializer_list<C>> groups = {
      {C::ConfigNew, C::DataOpen, C::DataSave}, {C::ChartPrint},
      {C::ShowFormOptions, C::ConfigEdit}, {C::AlarmResetCount},
      {C::ChartZoomMinus, C::ChartZoomPlus, C::ChartZoomReset},
      {C::CaptureStart, C::CaptureStop, C::CaptureRunTest}, {C::Close}};
  bool first = true;
  for (const auto& group : groups) {
    if (!first) toolBar_->addSeparator();
    first = false;
    for (C c : group) toolBar_->addAction(Action(c));
  }
}

void TfmMain::CreateStatusBar() {
  for (std::size_t i = 0; i < kPanels.size(); ++i) {
    auto* label = new PanelLabel(this);
    label->setObjectName(QStringLiteral("pnl%1").arg(i));
    // A screen reader reads the panel's text as its name; what the panel is for is its
    // description.
    label->setAccessibleDescription(QString::fromUtf8(kPanels[i].name));
    label->setAlignment(kPanels[i].alignment);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAutoFillBackground(true);  // opaque: a new text repaints the panel, not the bar under it
    const bool last = i + 1 == kPanels.size();
    if (last) label->setMinimumWidth(kPanels[i].width);
    else label->setFixedWidth(kPanels[i].width);
    // Fixed in both directions, a panel's new text repaints it without laying the status bar
    // out again (the run indicator changes on every capture tick).
    if (!last) {
      label->setFixedHeight(std::max(label->sizeHint().height(),
                                     label->fontMetrics().height() + 2 * label->frameWidth()));
    }
    statusBar()->addWidget(label, last ? 1 : 0);
    panels_[i] = label;
  }
  runIndicator_ = new PacedPanelText(*panels_[static_cast<std::size_t>(StatusPanel::RunIndicator)]);
  connect(chart_, &chart::ChartView::frameDue, runIndicator_, &PacedPanelText::ShowPending);
  // A line of its own just above the six panels, which fill the bar at the window's first
  // size: shown once a plug-in message comes during a capture, until the next capture starts.
  pluginMessageBar_ = new QToolBar(QStringLiteral("Message du plugin"), this);
  pluginMessageBar_->setObjectName(QStringLiteral("tbPluginMessage"));
  pluginMessageBar_->setMovable(false);
  pluginMessageBar_->setFloatable(false);
  pluginMessage_ = new QLabel(pluginMessageBar_);
  pluginMessage_->setObjectName(QStringLiteral("pnlPluginMessage"));
  pluginMessage_->setAccessibleName(QStringLiteral("Message du plugin"));
  pluginMessageBar_->addWidget(pluginMessage_);
  addToolBar(Qt::BottomToolBarArea, pluginMessageBar_);
  pluginMessageBar_->hide();
  // The panels touch one another, as in the program's other status bars, so that the last one
  // shows "Acquisition en cours (Stop = F10)..." whole at the window's first size.
  for (QHBoxLayout* row : statusBar()->findChildren<QHBoxLayout*>()) row->setSpacing(0);
}

void TfmMain::SetCommandHandlers(CommandHandlers handlers, std::function<void(int channel)> inputConfigAt) {
  handlers_ = std::move(handlers);
  inputConfig_ = std::move(inputConfigAt);
}

// The legend's free space (no entry under the click) opens on the first input, as the command.
void TfmMain::OnLegendClick(int channel) {
  if (inputConfig_) DispatchCommand(platform_, [this, channel] { inputConfig_(std::max(channel, 0)); });
}

void TfmMain::RunCommand(CommandId id) {
  const auto& handler = handlers_[static_cast<std::size_t>(id)];
  if (id == C::CaptureStart) ++captureLoops_;
  if (handler) DispatchCommand(platform_, handler);
  if (id == C::CaptureStart) --captureLoops_;
  // A stop signal during the capture: it has ended now, however it ended.
  if (id == C::CaptureStart && quitAfterCapture_) CloseWithoutQuestions();
}

void TfmMain::OnZoomSwitch() {
  DispatchCommand(platform_, [this] {
    ShowZoomAndPanAllowed(ActChartToggleZoomSwitch(core_));
  });
}

void TfmMain::ShowZoomAndPanAllowed(bool allowed) {
  zoomSwitch_->setChecked(allowed);
  chart_->SetZoomAndPanAllowed(allowed);
  for (C c : {C::ChartZoomPlus, C::ChartZoomMinus, C::ChartZoomReset}) Action(c)->setEnabled(allowed);
}

// ZoomHint works from the core's current zoom, so this has to run again after each change of it.
// The reset command keeps the tip it was created with.
void TfmMain::UpdateZoomHints() {
  for (C c : {C::ChartZoomPlus, C::ChartZoomMinus}) {
    Action(c)->setToolTip(HintText(ZoomHint(c, core_.CurrentZoom)));
  }
}

void TfmMain::StatusPanelChanged(int panel, const QString& text) {
  if (panel == static_cast<int>(StatusPanel::RunIndicator)) runIndicator_->SetText(text);
  else if (panel >= 0 && panel < static_cast<int>(panels_.size())) panels_[static_cast<std::size_t>(panel)]->setText(text);
  // The capture-state panel also carries notes (the log, publishing trouble) that a narrow
  // window cuts: its tip shows the whole text.
  if (panel == static_cast<int>(StatusPanel::CaptureState)) panels_[static_cast<std::size_t>(panel)]->setToolTip(text);
}

void TfmMain::CaptionChanged(const QString& caption) { setWindowTitle(caption); }

void TfmMain::ActionStatesChanged(bool captureRunning) {
  if (captureRunning) pluginMessageBar_->hide();  // the messages of this capture only
  for (const CommandInfo& info : kCommands) {
    if (const auto enabled = EnabledByRule(info, captureRunning)) Action(info.id)->setEnabled(*enabled);
  }
}

void TfmMain::RepaintChart() { chart_->RequestRepaint(); }

void TfmMain::PluginMessageNoted(const QString& text) {
  QString line = text;
  line.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
  pluginMessage_->setText(QStringLiteral("Message du plugin : ") + line);
  pluginMessage_->setToolTip(text);
  pluginMessageBar_->show();
}

void TfmMain::ChartZoomApplied(int percent) {
  chart_->ApplyZoom(percent);
  UpdateZoomHints();
}

void TfmMain::RunClosingStep() {
  if (closingStepDone_) return;
  // The flag goes up before the step runs, so neither an error in the step nor a close requested
  // from inside it can start the step a second time.
  closingStepDone_ = true;
  if (closingStep_) DispatchCommand(platform_, closingStep_);
}

// The closing rules, then the closing step. The window's close box and "Quitter" come here.
void TfmMain::closeEvent(QCloseEvent* event) {
  if (!closingStepDone_) {
    bool mayClose = false;
    DispatchCommand(platform_, [&] { mayClose = QueryClose(core_, askSaveConfig_); });
    if (!mayClose) {
      event->ignore();
      return;
    }
    RunClosingStep();
  }
  event->accept();
  ended_ = true;
  QApplication::quit();
}

void TfmMain::CloseWithoutQuestions() {
  // Nothing may wait for a click from here on: the boxes and dialogs that are up close (their
  // loops, a capture held by one of them included, go on), and later boxes go to stderr.
  platform_.SetEnding();
  CloseModalWindows();
  if (core_.capture.CaptureRunning) {
    // Stopped here, so that the open record window is written whatever else happens.
    DispatchCommand(platform_, [this] { ActCaptureStop(core_); });
    if (captureLoops_ > 0) {
      // The capture ends in its own loop; the Start command closes the window once it has.
      quitAfterCapture_ = true;
      return;
    }
  }
  RunClosingStep();
  close();
}

}  // namespace velnoris
