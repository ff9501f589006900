/*
 * Edits the inputs of the channel table one at a time. A switch of the matrix selects the input,
 * ShowInput loads it into the controls, and a change to a control goes through
 * edGroupCaptionChange and StoreInput straight back into the table. The displaying_ flag keeps the
 * loading itself from being stored. OK therefore only checks the numbers and closes, while Annuler
 * and Restaurer bring back the copy that must have been taken with BackupInputs before the dialog
 * is built. Closing by the menu or the title bar keeps the edits.
 */
#include "ui/dialogs/frm_input_config.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/number_format.h"
#include "engine/channel_model.h"
#include "engine/command_dispatch.h"
#include "engine/core.h"
#include "engine/input_editing.h"
#include "engine/series_plotting.h"
#include "ui/base/core_text.h"
#include "ui/base/form_controls.h"
#include "ui/base/form_font.h"
#include "ui/dialogs/color_combo_box.h"
#include "ui/widgets/kv_commutator.h"

namespace velnoris {
namespace {

constexpr int kClientWidth = 593;
constexpr int kClientHeight = 297;
// HighlightLabels finds the captions of the matrix by these tags: 1001 to 1008 for the lines, 2001
// to 2016 for the columns.
constexpr int kGroupTagBase = 1001;
constexpr int kInputTagBase = 2001;
const char* const kTag = "tag";

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& geometry, QLabel* buddy) {
  auto* edit = Named(new QLineEdit(parent), name);
  edit->setGeometry(geometry);
  if (buddy != nullptr) buddy->setBuddy(edit);
  return edit;
}

QFrame* LoweredPanel(QWidget* parent, const char* name, const QRect& geometry) {
  auto* panel = Named(new QFrame(parent), name);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setGeometry(geometry);
  return panel;
}

void SetBoldBlue(QLabel* label, bool on) {
  QFont font = label->font();
  font.setBold(on);
  label->setFont(font);
  SetTextColor(*label, on ? QColor(0, 0, 255) : QColor(0, 0, 0));
}

// An edit's ground: the window colour while it takes input, the button face otherwise.
void PaintEditGround(QLineEdit* edit, bool enabled) {
  // The colour comes from the application's palette, because the edit's own Base may already have
  // been replaced by an earlier call.
  const QPalette reference = QApplication::palette(edit);
  QPalette palette = edit->palette();
  const QColor ground = reference.color(enabled ? QPalette::Base : QPalette::Button);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Base, ground);
  edit->setPalette(palette);
}

// Enabling goes through here so that the ground colour follows the state.
void EnableEdit(QLineEdit* edit, bool enabled) {
  edit->setEnabled(enabled);
  PaintEditGround(edit, enabled);
}

// A read-only field shown in grey: the value of the input as it stood in the table.
QLineEdit* MakeShownOnly(QWidget* parent, const char* name, const QRect& geometry, QLabel* buddy) {
  QLineEdit* edit = MakeEdit(parent, name, geometry, buddy);
  edit->setReadOnly(true);
  EnableEdit(edit, false);
  return edit;
}

// Ticks or unticks a radio button even when it is the last ticked of its group.
void SetRadio(QRadioButton* button, bool checked) {
  // Qt ignores setChecked(false) on the ticked button of an auto-exclusive group, so the exclusion
  // is lifted for the change.
  button->setAutoExclusive(false);
  button->setChecked(checked);
  button->setAutoExclusive(true);
}

}  // namespace

// The order matters: the edits are connected once the panels have created them, and FormCreate
// comes last because it loads an input into the finished controls and already stores to the table.
TfmInputConfig::TfmInputConfig(Core& core, QWidget* parent) : QDialog(parent), core_(core) {
  setObjectName(QStringLiteral("fmInputConfig"));
  setWindowTitle(QStringLiteral("Configuration des entr\u00e9" "es"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFont(ArialFont(8));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The dialog takes the size of its fixed client area plus the menu bar, and the user cannot
  // resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  BuildMenu();
  // Looked up by its object name, so BuildMenu has to run first and the name must match the one
  // given there.
  layout->setMenuBar(findChild<QMenuBar*>(QStringLiteral("mnuMain")));
  auto* client = Named(new QWidget(this), "pnlClient");
  client->setFixedSize(kClientWidth, kClientHeight);
  layout->addWidget(client);

  BuildLeftPanel(client);
  BuildRightSide(client);
  BuildButtons(client);
  ConnectEdits();
  SetTabOrder();
  FormCreate();
}

void TfmInputConfig::BuildMenu() {
  auto* menuBar = Named(new QMenuBar(this), "mnuMain");
  QMenu* file = menuBar->addMenu(QStringLiteral("&Fichier"));
  QAction* close = file->addAction(QStringLiteral("&Quitter"));
  close->setObjectName(QStringLiteral("mnuClose"));
  // Goes to done() directly and so passes by reject(), which would restore the table: the edits
  // stay.
  connect(close, &QAction::triggered, this, [this] { done(QDialog::Rejected); });
  QMenu* edit = menuBar->addMenu(QStringLiteral("&Edition"));
  QAction* copy = edit->addAction(QStringLiteral("&Copier"));
  copy->setObjectName(QStringLiteral("mnuCopy"));
  connect(copy, &QAction::triggered, this, &TfmInputConfig::mnuCopyClick);
  QAction* paste = edit->addAction(QStringLiteral("C&oller"));
  paste->setObjectName(QStringLiteral("mnuPaste"));
  connect(paste, &QAction::triggered, this, &TfmInputConfig::mnuPasteClick);
}

// Builds the switch matrix with its line and column captions, and below it the enable box and the
// caption of the selected input. The hidden group caption edit lives here too; ControlsToEdit
// reads it like the visible ones.
void TfmInputConfig::BuildLeftPanel(QWidget* client) {
  QFrame* panel = LoweredPanel(client, "pnlSelection", QRect(8, 8, 305, 241));

  kvCommutator1_ = Named(new TkvCommutator(panel), "kvCommutator1");
  TkvCommutator& matrix = *kvCommutator1_;
  matrix.move(32, 16);
  // What the control calls rows are the 16 columns of the form, and its lines are the 8 groups. A
  // switch of 14 and a spacing of 2 give the pitch of 16 that the captions below use.
  matrix.SetRowCount(16);
  matrix.SetLineCount(8);
  matrix.SetSwitchWidth(14);
  matrix.SetSwitchHeight(14);
  matrix.SetSpacing(2);
  matrix.SetBorderMargin(2);
  matrix.SetBorderStyle(bsLowered);
  matrix.SetBGColor(kv_colors::silver);
  matrix.SetOrientation(voHorizontal);
  matrix.SetAutoSize(true);
  matrix.SetAllowAllUp(false);
  matrix.SetShowLed(true);
  auto outline = [](auto& face) {
    face.SetBorderWidth(1);
    face.SetBorderColor(kv_colors::blue);
    face.SetHilightColor(kv_colors::white);
    face.SetShaddowColor(kv_colors::gray);
  };
  outline(matrix.LedOn());
  outline(matrix.LedOff());
  outline(matrix.SwitchOn());
  outline(matrix.SwitchOff());
  matrix.LedOn().SetShape(stEllipse);
  matrix.LedOn().SetWidth(4);
  matrix.LedOn().SetHeight(4);
  matrix.LedOn().SetActiveColor(kv_colors::red);
  matrix.LedOn().SetBorderStyle(bsNone);
  matrix.LedOff().SetShape(stEllipse);
  matrix.LedOff().SetWidth(2);
  matrix.LedOff().SetHeight(2);
  matrix.LedOff().SetInactiveColor(kv_colors::aqua);
  matrix.LedOff().SetBorderStyle(bsNone);
  matrix.SwitchOn().SetShape(stRectangle);
  matrix.SwitchOn().SetActiveColor(kv_colors::lime);
  matrix.SwitchOn().SetBorderStyle(bsRaised);
  matrix.SwitchOff().SetShape(stRectangle);
  matrix.SwitchOff().SetInactiveColor(kv_colors::gray);
  matrix.SwitchOff().SetBorderStyle(bsNone);
  matrix.Paint();
  matrix.setAccessibleName(QStringLiteral("Entr\u00e9" "es"));
  matrix.SetSwitchNamer([this](int index) {
    if (index < 0) return QStringLiteral("aucune");
    const int line = index / kMatrixColumns;
    const int column = index % kMatrixColumns;
    const TInput& input = core_.channels.Inputs[static_cast<std::size_t>(index)];
    return QStringLiteral("%1 %2 : %3")
        .arg(FromCore(GroupLineName(line)))
        .arg(column + 1)
        .arg(FromCore(input.Caption));
  });
  connect(kvCommutator1_, &TkvCommutator::OnChange, this, [this] { kvCommutator1Change(); });

  static const char* const kGroupNames[] = {"lblGroupA1", "lblGroupA2", "lblGroupA3",
                                            "lblGroupA4", "lblGroupD1", "lblGroupD2",
                                            "lblGroupD3", "lblGroupD4"};
  for (int line = 0; line < kGroupCount; ++line) {
    QLabel* label = MakeLabel(panel, FromCore(GroupLineName(line)),
                              QRect(4, 18 + 16 * line, 24, 14), kGroupNames[line]);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setProperty(kTag, kGroupTagBase + line);
  }
  for (int column = 0; column < kMatrixColumns; ++column) {
    // Two digits, from lblInput01 to lblInput16. The byte array is kept in a variable because
    // MakeLabel receives a pointer into it.
    const QByteArray name = QStringLiteral("lblInput%1").arg(column + 1, 2, 10, QLatin1Char('0')).toLatin1();
    QLabel* label = MakeLabel(panel, QString::number(column + 1),
                              QRect(33 + 16 * column, 148, 16, 14), name.constData());
    label->setAlignment(Qt::AlignCenter);
    label->setProperty(kTag, kInputTagBase + column);
  }

  cbInputEnabled_ = Named(new QCheckBox(QStringLiteral("Entr\u00e9" "e &activ\u00e9" "e"), panel),
                          "cbInputEnabled");
  cbInputEnabled_->setGeometry(16, 168, 150, 17);
  QLabel* captionLabel = MakeLabel(panel, QStringLiteral("Lib\u00e9l\u00e9 de l'entr\u00e9" "e :"),
                                   QRect(16, 192, 150, 14), "lblInputCaption");
  edInputCaption_ = MakeEdit(panel, "edInputCaption", QRect(16, 208, 273, 21), captionLabel);

  // The group caption: bound to the selected line's group, never shown, so that it passes the
  // captions through unchanged.
  lblRowIndex_ = MakeLabel(panel, QString(), QRect(200, 168, 40, 14), "lblRowIndex");
  SetBoldBlue(lblRowIndex_, true);
  QLabel* groupLabel = MakeLabel(panel, QStringLiteral("Nom du groupe : "),
                                 QRect(16, 192, 90, 14), "lblGroupCaption");
  edGroupCaption_ = MakeEdit(panel, "edGroupCaption", QRect(110, 188, 179, 21), groupLabel);
  for (QWidget* hidden : {static_cast<QWidget*>(lblRowIndex_), static_cast<QWidget*>(groupLabel),
                          static_cast<QWidget*>(edGroupCaption_)})
    hidden->hide();
}

// Two panels share one area. The availability texts lie below, and pnlInput_, created later and so
// stacked above, covers them while the input is enabled; hiding it uncovers them.
void TfmInputConfig::BuildRightSide(QWidget* client) {
  const QRect area(320, 8, 265, 241);
  QFrame* bevel = LoweredPanel(client, "bvlAvailability", area);
  lblInputActive1_ = MakeLabel(bevel, QString(), QRect(16, 16, 233, 16), "lblInputActive1");
  QFont bold = lblInputActive1_->font();
  bold.setBold(true);
  lblInputActive1_->setFont(bold);
  lblInputActive2_ = MakeLabel(bevel, QString(), QRect(16, 40, 233, 64), "lblInputActive2");
  lblInputActive2_->setWordWrap(true);
  lblInputActive2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  pnlInput_ = LoweredPanel(client, "pnlInput", area);
  pnlInput_->setAutoFillBackground(true);  // it hides the availability texts behind it
  // Both panels have the same place inside pnlInput_; ShowInput shows the one that fits an analog
  // or a digital input.
  pnlValues_ = BuildValuesPanel(pnlInput_);
  pnlStatus_ = BuildStatusPanel(pnlInput_);

  // The box has no text of its own, since a check box does not wrap its caption; a label beside it
  // carries the text, and ShowInput fills it in.
  cbStartAlarmEnabled_ = Named(new QCheckBox(pnlInput_), "cbStartAlarmEnabled");
  cbStartAlarmEnabled_->setGeometry(8, 134, 17, 17);
  lblcbStartAlarmEnabled_ = MakeLabel(pnlInput_, QString(), QRect(28, 134, 229, 28),
                                      "lblcbStartAlarmEnabled");
  cbEndAlarmEnabled_ = Named(new QCheckBox(pnlInput_), "cbEndAlarmEnabled");
  cbEndAlarmEnabled_->setGeometry(8, 168, 17, 17);
  lblcbEndAlarmEnabled_ = MakeLabel(pnlInput_, QString(), QRect(28, 168, 229, 28),
                                    "lblcbEndAlarmEnabled");
  for (QLabel* label : {lblcbStartAlarmEnabled_, lblcbEndAlarmEnabled_}) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->installEventFilter(this);  // a click on the caption ticks its box
  }

  QLabel* colorLabel = MakeLabel(pnlInput_, QStringLiteral("Couleur trac\u00e9"),
                                 QRect(8, 208, 100, 14), "lblColor");
  edColor_ = Named(new TColorComboBox(pnlInput_), "edColor");
  edColor_->setGeometry(112, 204, 145, 22);
  colorLabel->setBuddy(edColor_);
  edColor_->setAccessibleName(QStringLiteral("Couleur trac\u00e9"));
}

// Controls for analog inputs: the two limits, the full-scale value, and the current value, which
// is shown but cannot be typed.
QWidget* TfmInputConfig::BuildValuesPanel(QWidget* parent) {
  auto* panel = Named(new QWidget(parent), "pnlValues");
  panel->setGeometry(4, 4, 257, 124);
  QLabel* min = MakeLabel(panel, QStringLiteral("Limite basse"), QRect(8, 12, 100, 14));
  edMinLimit_ = MakeEdit(panel, "edMinLimit", QRect(112, 8, 137, 21), min);
  QLabel* max = MakeLabel(panel, QStringLiteral("Limite haute"), QRect(8, 40, 100, 14));
  edMaxLimit_ = MakeEdit(panel, "edMaxLimit", QRect(112, 36, 137, 21), max);
  QLabel* actual = MakeLabel(panel, QStringLiteral("Valeur actuelle"), QRect(8, 68, 100, 14));
  edActualValue_ = MakeShownOnly(panel, "edActualValue", QRect(112, 64, 89, 21), actual);
  btnReadActualValue_ = Named(new QPushButton(QStringLiteral("Lire"), panel), "btnReadActualValue");
  btnReadActualValue_->setGeometry(204, 63, 45, 23);
  btnReadActualValue_->setAccessibleName(QStringLiteral("Lire la valeur actuelle"));
  // The second line is wider than the label column, so it runs under the edit.
  QLabel* fullScale = MakeLabel(panel, QStringLiteral("Valeur max."), QRect(8, 94, 100, 14));
  MakeLabel(panel, QStringLiteral("(pleine \u00e9" "chelle du CAN)"), QRect(8, 110, 241, 14));
  edCANFullScaleValue_ = MakeEdit(panel, "edCANFullScaleValue", QRect(112, 90, 137, 21), fullScale);
  return panel;
}

// Controls for digital inputs: the nominal state to choose, and the alarm and current states,
// which are only shown.
QWidget* TfmInputConfig::BuildStatusPanel(QWidget* parent) {
  auto* panel = Named(new QWidget(parent), "pnlStatus");
  panel->setGeometry(4, 4, 257, 124);
  MakeLabel(panel, QStringLiteral("Etat nominal"), QRect(8, 12, 100, 14));
  rbNominalStateOFF_ = Named(new QRadioButton(QStringLiteral("OFF"), panel), "rbNominalStateOFF");
  rbNominalStateOFF_->setGeometry(112, 10, 56, 17);
  rbNominalStateON_ = Named(new QRadioButton(QStringLiteral("ON"), panel), "rbNominalStateON");
  rbNominalStateON_->setGeometry(176, 10, 56, 17);
  rbNominalStateOFF_->setAccessibleName(QStringLiteral("Etat nominal OFF"));
  rbNominalStateON_->setAccessibleName(QStringLiteral("Etat nominal ON"));
  QLabel* alarm = MakeLabel(panel, QStringLiteral("Etat d'alarme"), QRect(8, 40, 100, 14));
  edAlarmeState_ = MakeShownOnly(panel, "edAlarmeState", QRect(112, 36, 89, 21), alarm);
  QLabel* actual = MakeLabel(panel, QStringLiteral("Etat actuel"), QRect(8, 68, 100, 14));
  edActualStatus_ = MakeShownOnly(panel, "edActualStatus", QRect(112, 64, 89, 21), actual);
  btnReadActualState_ = Named(new QPushButton(QStringLiteral("Lire"), panel), "btnReadActualState");
  btnReadActualState_->setGeometry(204, 63, 45, 23);
  btnReadActualState_->setAccessibleName(QStringLiteral("Lire l'\u00e9tat actuel"));
  return panel;
}

void TfmInputConfig::BuildButtons(QWidget* client) {
  auto makeButton = [client](const QString& text, const char* name, int left) {
    auto* button = Named(new QPushButton(text, client), name);
    button->setGeometry(left, 262, 75, 25);
    // Buttons of a dialog are auto-default in Qt, so a focused one would take over Enter;
    // switching that off here leaves Enter to OK among these four.
    button->setAutoDefault(false);
    return button;
  };
  btnRestore_ = makeButton(QStringLiteral("Restaurer"), "btnRestore", 267);
  btnApply_ = makeButton(QStringLiteral("Appliquer"), "btnApply", 348);
  btnOK_ = makeButton(QStringLiteral("OK"), "btnOK", 429);
  btnCancel_ = makeButton(QStringLiteral("Annuler"), "btnCancel", 510);
  btnOK_->setDefault(true);  // Enter
  connect(btnRestore_, &QPushButton::clicked, this, &TfmInputConfig::btnRestoreClick);
  connect(btnApply_, &QPushButton::clicked, this, &TfmInputConfig::btnApplyClick);
  connect(btnOK_, &QPushButton::clicked, this, &TfmInputConfig::btnOKClick);
  connect(btnCancel_, &QPushButton::clicked, this, &TfmInputConfig::btnCancelClick);
  // The button is passed along so that btnReadClick knows which field to fill.
  connect(btnReadActualValue_, &QPushButton::clicked, this,
          [this] { btnReadClick(btnReadActualValue_); });
  connect(btnReadActualState_, &QPushButton::clicked, this,
          [this] { btnReadClick(btnReadActualState_); });
}

void TfmInputConfig::ConnectEdits() {
  // The filter watches for the focus leaving a number field, which is when its text is checked.
  for (int field = 0; field < 3; ++field) NumberEdit(field)->installEventFilter(this);
  // textChanged is raised by setText as well as by typing, which is why StoreInput has to return
  // early while an input is being displayed.
  for (QLineEdit* edit : {edGroupCaption_, edInputCaption_, edMinLimit_, edMaxLimit_,
                          edCANFullScaleValue_})
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { edGroupCaptionChange(edit); });
  connect(edColor_, &TColorComboBox::ColorChanged, this, [this] { edGroupCaptionChange(edColor_); });
  // clicked, unlike toggled, is not raised by setChecked. Code that ticks cbInputEnabled_ itself
  // therefore calls edGroupCaptionChange afterwards.
  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{cbInputEnabled_, rbNominalStateOFF_,
                                               rbNominalStateON_, cbStartAlarmEnabled_,
                                               cbEndAlarmEnabled_})
    connect(button, &QAbstractButton::clicked, this, [this, button] { edGroupCaptionChange(button); });
}

// Follows the form from the matrix through the fields to the bottom buttons; the controls of both
// value panels are listed, and Qt passes over the hidden ones.
void TfmInputConfig::SetTabOrder() {
  const QList<QWidget*> order{kvCommutator1_,      cbInputEnabled_,     edInputCaption_,
                              edMinLimit_,         edMaxLimit_,         btnReadActualValue_,
                              edCANFullScaleValue_, rbNominalStateOFF_, rbNominalStateON_,
                              btnReadActualState_, cbStartAlarmEnabled_, cbEndAlarmEnabled_,
                              edColor_,            btnRestore_,         btnApply_,
                              btnOK_,              btnCancel_};
  for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  kvCommutator1_->setFocus();
}

void TfmInputConfig::FormCreate() {
  displaying_ = false;
  // Opening shows the first input; whatever it stores is no edit of the user's.
  KeepConfigUnmodified(core_.documents, [this] {
    // The handler is called explicitly, so that the first input is loaded without relying on the
    // matrix to report a change.
    kvCommutator1_->SetSwitchIndex(0);
    kvCommutator1Change();
    edGroupCaptionChange(cbInputEnabled_);
  });
}

// Moves the form to the switch now pressed. The selection fields are set before ShowInput, which
// reads selectedLine_, and nothing in between may store, or the controls of the former input would
// be written to the new one. Availability comes last because it can untick the box that ShowInput
// has just set.
void TfmInputConfig::kvCommutator1Change() {
  KeepConfigUnmodified(core_.documents, [this] {
    selectedLine_ = kvCommutator1_->SwitchLine();
    // SwitchRow counts along a line, so it is the column here.
    selectedColumn_ = kvCommutator1_->SwitchRow();
    lblRowIndex_->setText(FromCore(GroupLineName(selectedLine_)));
    selectedChannel_ = ChannelOf(selectedLine_, selectedColumn_);
    HighlightLabels();
    ShowInput(selectedChannel_);
    ShowAvailability(selectedChannel_);
  });
}

// A number outside the table is ignored and the present selection stays. For a valid one the
// handler is called explicitly, so the input is loaded again even if it was already selected.
void TfmInputConfig::SelectChannel(int channel) {
  if (channel < 0 || channel >= kChannelCount) return;
  KeepConfigUnmodified(core_.documents, [&] { kvCommutator1_->SetSwitchIndex(channel); });
  kvCommutator1Change();
}

void TfmInputConfig::HighlightLabels() {
  for (QLabel* label : findChildren<QLabel*>()) {
    const QString name = label->objectName().toUpper();
    if (!name.startsWith(QLatin1String("LBLGROUP")) && !name.startsWith(QLatin1String("LBLINPUT")))
      continue;
    // lblInputCaption and lblInputActive1 share the prefix but carry no tag; toInt then reports
    // failure and they are left alone.
    bool hasTag = false;
    const int tag = label->property(kTag).toInt(&hasTag);
    const bool inRange = (tag >= kGroupTagBase && tag <= kGroupTagBase + 7) ||
                         (tag >= kInputTagBase && tag <= kInputTagBase + 15);
    if (!hasTag || !inRange) continue;
    SetBoldBlue(label, tag == kGroupTagBase + selectedLine_ || tag == kInputTagBase + selectedColumn_);
  }
}

// Loads the table's values into the controls. From here to the end displaying_ is set, as the
// setText and SetColor calls raise change signals that would otherwise store a half-loaded form. A
// return added in between would have to clear the flag, or later edits would no longer be stored.
void TfmInputConfig::ShowInput(int channel) {
  displaying_ = true;
  const InputEdit edit = InputEditOf(core_.channels, selectedLine_, channel);
  const TInput& input = core_.channels.Inputs[static_cast<std::size_t>(channel)];
  const bool analog = IsAnalogLine(selectedLine_);

  edGroupCaption_->setText(FromCore(edit.groupCaption));
  edInputCaption_->setText(FromCore(edit.caption));
  cbInputEnabled_->setChecked(edit.inputEnabled);
  edGroupCaptionChange(cbInputEnabled_);  // the panel follows the box, also while displaying

  // The nominal state belongs to digital inputs and the limits to analog ones, so the two groups
  // are enabled in turn.
  rbNominalStateON_->setEnabled(!analog);
  rbNominalStateOFF_->setEnabled(!analog);
  EnableEdit(edMinLimit_, analog);
  EnableEdit(edMaxLimit_, analog);

  cbStartAlarmEnabled_->setChecked(edit.startAlarmEnabled);
  cbEndAlarmEnabled_->setChecked(edit.endAlarmEnabled);
  edColor_->SetColor(edit.lineColor);

  pnlValues_->setVisible(analog);
  pnlStatus_->setVisible(!analog);

  if (analog) {
    // An analog input has no nominal state, so neither button is left ticked.
    SetRadio(rbNominalStateON_, false);
    SetRadio(rbNominalStateOFF_, false);
    edActualValue_->setText(FromCore(FormatFixedDecimals(input.ActualValue, 3)));
    edCANFullScaleValue_->setText(FromCore(edit.canFullScaleText));
    edMinLimit_->setText(FromCore(edit.minLimitText));
    edMaxLimit_->setText(FromCore(edit.maxLimitText));
  } else {
    edActualStatus_->setText(FromCore(OnOffText(input.ActualState != 0)));
    SetRadio(edit.nominalStateIsOn ? rbNominalStateON_ : rbNominalStateOFF_, true);
    edAlarmeState_->setText(FromCore(AlarmStateText(rbNominalStateON_->isChecked())));
    edMinLimit_->clear();
    edMaxLimit_->clear();
  }
  const TriggerCaptions captions = TriggerCaptionsOf(analog);
  lblcbStartAlarmEnabled_->setText(FromCore(captions.start));
  lblcbEndAlarmEnabled_->setText(FromCore(captions.end));
  // Runs after the captions are set, because it copies their texts to the boxes.
  UpdateAccessibleTexts();
  displaying_ = false;
}

// Adapts the form to whether the active plug-in offers the input. When it does not, the box is
// greyed, the switch and its lamp lose their colours, and the texts behind the panel say why.
void TfmInputConfig::ShowAvailability(int channel) {
  const bool ok = IsInputAvailable(core_.host.ActivePlugin, channel);
  cbInputEnabled_->setEnabled(ok);
  if (!ok) {
    // displaying_ is off again by now, so the call below writes the unticked box to the table as
    // well as hiding the panel.
    cbInputEnabled_->setChecked(false);
    edGroupCaptionChange(cbInputEnabled_);
  }
  kvCommutator1_->LedOn().SetActiveColor(ok ? kv_colors::red : kv_colors::gray);
  kvCommutator1_->SwitchOn().SetActiveColor(ok ? kv_colors::lime : kv_colors::silver);
  const AvailabilityTexts texts = AvailabilityTextsOf(ok);
  lblInputActive1_->setText(FromCore(texts.title));
  lblInputActive2_->setText(FromCore(texts.detail));
}

// The counterpart of ShowInput: gathers the controls, hidden ones included. Numbers are passed on
// as text, with no check here.
InputEdit TfmInputConfig::ControlsToEdit() const {
  InputEdit edit;
  edit.groupCaption = ToCore(edGroupCaption_->text());
  edit.inputEnabled = cbInputEnabled_->isChecked();
  edit.caption = ToCore(edInputCaption_->text());
  edit.startAlarmEnabled = cbStartAlarmEnabled_->isChecked();
  edit.endAlarmEnabled = cbEndAlarmEnabled_->isChecked();
  edit.lineColor = edColor_->Color();
  edit.canFullScaleText = ToCore(edCANFullScaleValue_->text());
  edit.minLimitText = ToCore(edMinLimit_->text());
  edit.maxLimitText = ToCore(edMaxLimit_->text());
  edit.nominalStateIsOn = rbNominalStateON_->isChecked();
  return edit;
}

// Writes the whole form to the table, not just the control that changed. The sender matters only
// to tell whether a number is being typed.
void TfmInputConfig::StoreInput(int channel, QObject* sender) {
  if (displaying_) return;
  const InputEdit edit = ControlsToEdit();
  // Stays empty when the sender is not one of the number fields. The loop index is cast to
  // NumberField, so the values 0 to 2 have to cover that enum as in NumberEdit.
  std::optional<NumberField> typed;
  for (int field = 0; field < 3; ++field) {
    if (sender == NumberEdit(field)) typed = static_cast<NumberField>(field);
  }
  // A number still being typed is not stored, and not reported yet.
  DispatchCommand(core_.platform, [&] {
    // After a "-" typed in the lower limit, for example, the field is passed as the one being
    // typed, and the unfinished text raises no error box at each key.
    StoreInputEditAsTyped(core_.channels, core_.documents, selectedLine_, channel, edit,
                          core_.decimalSeparator, typed);
  });
  // The alarm state is derived from the nominal state, so it is shown anew after a store.
  if (channel >= kFirstDigitalChannel)
    edAlarmeState_->setText(FromCore(AlarmStateText(rbNominalStateON_->isChecked())));
}

// The common handler of the editable controls, despite its name. For the enable box it also shows
// or hides the panel and opens the caption field; this part runs while an input is being displayed
// too, and ShowInput relies on that.
void TfmInputConfig::edGroupCaptionChange(QObject* sender) {
  StoreInput(selectedChannel_, sender);
  if (sender != cbInputEnabled_) return;
  const bool ticked = cbInputEnabled_->isChecked();
  pnlInput_->setVisible(ticked);
  EnableEdit(edInputCaption_, ticked);
}

// Maps the field numbers 0 to 2, used by the loops of this class, to their edits. A number outside
// the enum would end at the upper limit.
QLineEdit* TfmInputConfig::NumberEdit(int field) const {
  switch (static_cast<NumberField>(field)) {
    case NumberField::CANFullScale: return edCANFullScaleValue_;
    case NumberField::MinLimit: return edMinLimit_;
    case NumberField::MaxLimit: break;
  }
  return edMaxLimit_;
}

// The general error box names the text ("'-' n'est pas une valeur en virgule flottante
// correcte"); the field then takes the focus with its text selected, to be typed over.
bool TfmInputConfig::CheckNumber(QLineEdit* edit) {
  if (selectedChannel_ >= kFirstDigitalChannel) return true;  // the limits are not used
  const std::string text = ToCore(edit->text());
  // Tested quietly first, so that a valid number goes through without a command.
  if (IsTypedFloat(text, core_.decimalSeparator)) return true;
  // Parsed only for the error it raises, which the dispatcher reports in its box; the result is
  // not used.
  DispatchCommand(core_.platform, [&] { ParseTypedFloat(text, core_.decimalSeparator); });
  activateWindow();  // the box has gone: the dialog takes the keyboard back
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
  return false;
}

bool TfmInputConfig::CheckNumbers() {
  // Stops at the first wrong number, so the user gets one box at a time and the focus stays on
  // that field.
  for (int field = 0; field < 3; ++field) {
    if (!CheckNumber(NumberEdit(field))) return false;
  }
  return true;
}

// Checked once the focus has settled: not when the window itself lost the focus (a box, another
// program) or a menu opened, and not when it went to a button of the bottom row, whose own click
// checks (OK, Appliquer) or drops (Annuler, Restaurer) the texts.
void TfmInputConfig::NumberEditLeft(QLineEdit* edit, Qt::FocusReason reason) {
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
      reason == Qt::MenuBarFocusReason)
    return;
  // During the focus-out event the new focus is not settled yet, so the check waits for the event
  // loop. With the dialog as context, the call is dropped if the dialog is destroyed first.
  QTimer::singleShot(0, this, [this, edit] {
    // By then the dialog may have closed, or a digital input may have been selected, which hides
    // the field.
    if (!isVisible() || !edit->isVisible()) return;
    const QWidget* now = QApplication::focusWidget();
    for (const QWidget* button : {btnRestore_, btnApply_, btnOK_, btnCancel_}) {
      if (now == button) return;
    }
    CheckNumber(edit);
  });
}

void TfmInputConfig::btnOKClick() {
  // Nothing is left to store here, as the table has followed the edits; a wrong number keeps the
  // dialog open.
  if (CheckNumbers()) done(QDialog::Accepted);
}

// The alarm boxes have no text, so a screen reader gets the caption of the label beside them.
void TfmInputConfig::UpdateAccessibleTexts() {
  cbStartAlarmEnabled_->setAccessibleName(lblcbStartAlarmEnabled_->text());
  cbEndAlarmEnabled_->setAccessibleName(lblcbEndAlarmEnabled_->text());
}

// Copies from the table rather than from the controls, so a number still being typed is not
// included.
void TfmInputConfig::mnuCopyClick() { CopyInput(core_.channels, selectedChannel_); }

void TfmInputConfig::mnuPasteClick() {
  PasteInput(core_.channels, selectedChannel_);
  // The paste changes the table only; loading the input again keeps the old contents of the
  // controls from being stored over it at the next edit.
  ShowInput(selectedChannel_);
}

// Rebuilds the series from the table and leaves the dialog open. With a wrong number the chart
// stays as it is.
void TfmInputConfig::btnApplyClick() {
  if (CheckNumbers())
    ReinitSeries(core_.series, core_.channels, core_.host.ActivePlugin, core_.platform);
}

// The table is restored first, then the selected input is loaded again, since stale controls would
// write the dropped values back at the next edit. The series follow last, from the restored table.
void TfmInputConfig::btnRestoreClick() {
  RestoreInputs(core_.channels);
  kvCommutator1Change();
  ReinitSeries(core_.series, core_.channels, core_.host.ActivePlugin, core_.platform);
}

void TfmInputConfig::btnCancelClick() { reject(); }

// Also reached by Escape, which QDialog turns into reject(). The series are not rebuilt here; that
// is left to the caller.
void TfmInputConfig::reject() {
  RestoreInputs(core_.channels);
  QDialog::reject();
}

void TfmInputConfig::btnReadClick(QObject* sender) {
  // The value of the moment, read from the plug-in for this input; the table keeps its own.
  std::optional<std::string> text;
  // The text stays empty when the reading yields nothing, and the field then keeps what it shows.
  DispatchCommand(core_.platform, [&] { text = ReadActualText(core_.host, selectedChannel_); });
  if (!text) return;
  // The button and the kind of the selected input have to agree before a field is filled.
  if (sender == btnReadActualValue_ && selectedChannel_ < kFirstDigitalChannel)
    edActualValue_->setText(FromCore(*text));
  else if (sender == btnReadActualState_ && selectedChannel_ >= kFirstDigitalChannel)
    edActualStatus_->setText(FromCore(*text));
}

// Replaces QDialog's handler, which would call reject() and so restore the table. The visibility
// test avoids ending a dialog that is already hidden.
void TfmInputConfig::closeEvent(QCloseEvent* event) {
  event->accept();
  if (isVisible()) done(QDialog::Rejected);  // the edits stay
}

bool TfmInputConfig::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed and still reaches the edit, which needs it to finish its own focus
  // handling.
  if (event->type() == QEvent::FocusOut) {
    for (int field = 0; field < 3; ++field) {
      if (watched == NumberEdit(field))
        NumberEditLeft(NumberEdit(field), static_cast<QFocusEvent*>(event)->reason());
    }
  }
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // click() raises clicked, so the change is stored just as if the box itself had been hit;
    // setChecked would only move the tick. A disabled box ignores its caption.
    if (watched == lblcbStartAlarmEnabled_ && cbStartAlarmEnabled_->isEnabled()) {
      cbStartAlarmEnabled_->click();
      return true;
    }
    if (watched == lblcbEndAlarmEnabled_ && cbEndAlarmEnabled_->isEnabled()) {
      cbEndAlarmEnabled_->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace velnoris
