// The input configuration dialog on a core of its own: the layout, choosing inputs on the
// matrix (channel 84, an input the plug-in lacks), edits stored field by field, numbers typed
// with either separator, copy and paste, Restore, Cancel and the ways of closing that keep the
// edits, and the keyboard.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <filesystem>
#include <string>

#include "engine/channel_model.h"
#include "engine/core.h"
#include "engine/plugin_activation.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_folder.h"
#include "ui/dialogs/color_combo_box.h"
#include "ui/dialogs/frm_input_config.h"
#include "ui/widgets/kv_commutator.h"

namespace velnoris {
namespace {

// A core whose plug-in record says it has the given inputs; no library is needed for that.
struct Rig {
  // The default capacities cover all 128 channels, 64 analog and 64 digital; a test passes smaller
  // ones to get inputs the plug-in lacks.
  explicit Rig(uint8_t analog = 64, uint8_t digital = 64, char separator = '.')
      : core(platform, clock, separator) {
    core.host.ActivePlugin.AnalogCapacity = analog;
    core.host.ActivePlugin.DigitalCapacity = digital;
    for (int c = 0; c < kChannelCount; ++c) {
      TInput& input = core.channels.Inputs[static_cast<std::size_t>(c)];
      // The core holds captions as single-byte text, with E9 for the accented letter, while the
      // dialog's fields show it as U+00E9. The literal is split after \xE9 because the following
      // "e" would otherwise be read as another hexadecimal digit.
      input.Caption = "Entr\xE9" "e " + std::to_string(c);
      input.InputEnabled = 1;
      input.LineColor = 0x0000FF;
    }
    for (int g = 0; g < kGroupCount; ++g)
      core.channels.Groups[static_cast<std::size_t>(g)].Caption = "Groupe " + std::to_string(g);
    // Taken last, so that the backup holds the captions and colours set above. A change that a
    // test makes to Inputs after building the rig is not in this backup.
    BackupInputs(core.channels);
  }
  // The platform and the clock are declared before the core, which is constructed with both;
  // members are built in this order and destroyed in reverse, so the two outlive the core.
  test_support::FakePlatform platform;
  test_support::FakeClock clock;
  Core core;
};

// Finds a control at any depth below the parent by its object name. A missing or differently typed
// control ends the whole run through qFatal, so callers can use the result without a null check.
template <typename W>
W* Child(const QWidget& parent, const char* name) {
  W* child = parent.findChild<W*>(QString::fromLatin1(name));
  if (child == nullptr) qFatal("no control %s", name);
  return child;
}

// Presses the matrix inside the switch at a position of a line.
void PressSwitch(TkvCommutator& matrix, int line, int position) {
  QTest::mouseClick(&matrix, Qt::LeftButton, Qt::NoModifier,
                    QPoint(2 + 16 * position + 7, 2 + 16 * line + 7));
}

// The look of a label whose line or column is selected; both the weight and the colour have to
// match.
bool IsBoldBlue(const QLabel& label) {
  return label.font().bold() && label.palette().color(QPalette::WindowText) == QColor(0, 0, 255);
}

}  // namespace

class TestFrmInputConfig : public QObject {
  Q_OBJECT

 private slots:
  void layoutAtTheDesignedPlacesAndSizes() {
    Rig rig;
    TfmInputConfig dialog(rig.core);
    dialog.show();
    QCOMPARE(dialog.objectName(), QStringLiteral("fmInputConfig"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Configuration des entr\u00e9" "es"));
    QCOMPARE(Child<QWidget>(dialog, "pnlClient")->size(), QSize(593, 297));
    QVERIFY(Child<QMenuBar>(dialog, "mnuMain")->geometry().bottom() <
            Child<QWidget>(dialog, "pnlClient")->geometry().top());
    QCOMPARE(Child<QFrame>(dialog, "pnlSelection")->geometry(), QRect(8, 8, 305, 241));
    // 258 by 130 is 16 columns and 8 lines of 16 pixels plus the 2 pixel edge, the same grid
    // PressSwitch counts on.
    QCOMPARE(dialog.Matrix()->geometry(), QRect(32, 16, 258, 130));
    QCOMPARE(Child<QFrame>(dialog, "pnlInput")->geometry(), QRect(320, 8, 265, 241));
    // The availability frame has the same rectangle as the input panel, whose place it takes when
    // the panel is hidden.
    QCOMPARE(Child<QFrame>(dialog, "bvlAvailability")->geometry(), QRect(320, 8, 265, 241));
    // Column labels 16 pixels apart under their switches; line labels beside theirs.
    for (int c = 0; c < 16; ++c) {
      // The number in the name is padded to two digits and counts from 1: column 0 is lblInput01,
      // column 15 is lblInput16.
      const QString name = QStringLiteral("lblInput%1").arg(c + 1, 2, 10, QLatin1Char('0'));
      const QLabel* label = dialog.findChild<QLabel*>(name);
      QVERIFY(label != nullptr);
      QCOMPARE(label->text(), QString::number(c + 1));
      // CellRect is relative to the matrix, so the matrix's own x is added before comparing it
      // with the label's centre.
      QCOMPARE(label->geometry().center().x(),
               dialog.Matrix()->x() + dialog.Matrix()->CellRect(c, 0).center().x());
    }
    QCOMPARE(Child<QLabel>(dialog, "lblGroupD2")->text(), QStringLiteral("D2"));
    // The group caption stays hidden.
    QVERIFY(!Child<QLineEdit>(dialog, "edGroupCaption")->isVisible());
    QVERIFY(!Child<QLabel>(dialog, "lblRowIndex")->isVisible());
    QVERIFY(Child<QPushButton>(dialog, "btnOK")->isDefault());
  }

  void channel84ShowsTheDigitalPanelAndItsLabels() {
    Rig rig;
    // The nominal and actual states are set to differ, so this input stands in its alarm state and
    // the two status fields below must both read OFF.
    rig.core.channels.Inputs[84].NominalStateIsOn = 1;
    rig.core.channels.Inputs[84].ActualState = 0;
    TfmInputConfig dialog(rig.core);
    dialog.show();
    PressSwitch(*dialog.Matrix(), 5, 4);
    QCOMPARE(dialog.SelectedLine(), 5);
    QCOMPARE(dialog.SelectedColumn(), 4);
    QCOMPARE(dialog.SelectedChannel(), 84);
    QVERIFY(Child<QWidget>(dialog, "pnlStatus")->isVisible());
    QVERIFY(!Child<QWidget>(dialog, "pnlValues")->isVisible());
    QCOMPARE(Child<QLabel>(dialog, "lblRowIndex")->text(), QStringLiteral("D2"));
    QCOMPARE(Child<QLineEdit>(dialog, "edInputCaption")->text(), QStringLiteral("Entr\u00e9" "e 84"));
    QVERIFY(Child<QRadioButton>(dialog, "rbNominalStateON")->isChecked());
    // The alarm state is shown as the opposite of the nominal one: nominal ON gives OFF here.
    QCOMPARE(Child<QLineEdit>(dialog, "edAlarmeState")->text(), QStringLiteral("OFF"));
    QCOMPARE(Child<QLineEdit>(dialog, "edActualStatus")->text(), QStringLiteral("OFF"));
    QVERIFY(!Child<QLineEdit>(dialog, "edMinLimit")->isEnabled());
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      const QString name = label->objectName();
      if (!name.startsWith(QLatin1String("lblGroup")) && !name.startsWith(QLatin1String("lblInput")))
        continue;
      if (name == QLatin1String("lblGroupCaption")) continue;
      const bool selected = name == QLatin1String("lblGroupD2") || name == QLatin1String("lblInput05");
      QVERIFY2(IsBoldBlue(*label) == selected, qPrintable(name));
    }
    QCOMPARE(Child<QLabel>(dialog, "lblcbStartAlarmEnabled")->text(),
             QStringLiteral("D\u00e9" "clencher l'enregistrement lors du passage de l'\u00e9tat "
                            "nominal \u00e0 l'\u00e9tat d'alarme"));
    QVERIFY(!rig.core.documents.ConfigModified);
  }

  void channel14WithoutItsInputIsDisabledAndSaysSo() {
    // Both starting values of the flag are tried, since selecting an input must neither set it nor
    // clear it.
    for (const bool modifiedBefore : {false, true}) {
      // With 14 analog inputs, channels 0 to 13 exist and channel 14 is the first one lacking.
      Rig rig(14, 0);
      rig.core.documents.ConfigModified = modifiedBefore;
      TfmInputConfig dialog(rig.core);
      dialog.show();
      PressSwitch(*dialog.Matrix(), 0, 14);
      QCOMPARE(dialog.SelectedChannel(), 14);
      QCOMPARE(Child<QLabel>(dialog, "lblInputActive1")->text(),
               QStringLiteral("Entr\u00e9" "e non disponible"));
      QCOMPARE(Child<QLabel>(dialog, "lblInputActive2")->text(),
               QStringLiteral("Cette entr\u00e9" "e n'est pas prise en charge par l'interface "
                              "actuellement s\u00e9lectionn\u00e9" "e"));
      QVERIFY(Child<QLabel>(dialog, "lblInputActive1")->isVisible());
      QVERIFY(!Child<QFrame>(dialog, "pnlInput")->isVisible());
      QVERIFY(!Child<QCheckBox>(dialog, "cbInputEnabled")->isEnabled());
      QCOMPARE(dialog.Matrix()->SwitchOn().ActiveColor(), kv_colors::silver);
      QCOMPARE(dialog.Matrix()->LedOn().ActiveColor(), kv_colors::gray);
      // The rig had enabled this input, so the dialog does write to the core here, switching off
      // an input the plug-in lacks; the flag checked next still keeps its value.
      QCOMPARE(rig.core.channels.Inputs[14].InputEnabled, 0);
      QCOMPARE(rig.core.documents.ConfigModified, modifiedBefore);

      // Channel 13 is the plug-in's: lime and red again, the box can be ticked.
      PressSwitch(*dialog.Matrix(), 0, 13);
      QCOMPARE(dialog.Matrix()->SwitchOn().ActiveColor(), kv_colors::lime);
      QCOMPARE(dialog.Matrix()->LedOn().ActiveColor(), kv_colors::red);
      QVERIFY(Child<QCheckBox>(dialog, "cbInputEnabled")->isEnabled());
      QVERIFY(Child<QFrame>(dialog, "pnlInput")->isVisible());
      QCOMPARE(rig.core.documents.ConfigModified, modifiedBefore);
    }
  }

  void selectionNeverMarksTheConfigurationModified() {
    // With 11 analog and 5 digital inputs the presses below meet both kinds: channels 0, 3, 10, 64
    // and 67 exist, while channels such as 15 and 74 do not.
    Rig rig(11, 5);
    rig.core.channels.Inputs[3].MinLimit = 1.23456;  // shown with three decimals, not stored
    {
      TfmInputConfig dialog(rig.core);  // opening neither
      dialog.show();
      QVERIFY(!rig.core.documents.ConfigModified);
      for (int line = 0; line < 8; ++line)
        for (int position : {0, 3, 10, 15}) PressSwitch(*dialog.Matrix(), line, position);
      // The selection is also moved by an arrow key, and the change handler is called directly
      // with nothing new to select; neither may store the shown fields.
      dialog.Matrix()->setFocus();
      QTest::keyClick(dialog.Matrix(), Qt::Key_Right);
      dialog.kvCommutator1Change();
      QVERIFY(!rig.core.documents.ConfigModified);
      QCOMPARE(rig.core.channels.Inputs[3].MinLimit, 1.23456);

      // An edit does.
      PressSwitch(*dialog.Matrix(), 0, 3);
      // 1.23456 is shown as 1.235, and a store reads this text, not the number in the core. That
      // is why the limit changes below although just the caption is typed in.
      QCOMPARE(Child<QLineEdit>(dialog, "edMinLimit")->text(), QStringLiteral("1.235"));
      QTest::keyClicks(Child<QLineEdit>(dialog, "edInputCaption"), "x");
      QVERIFY(rig.core.documents.ConfigModified);
      QCOMPARE(rig.core.channels.Inputs[3].Caption, std::string("Entr\xE9" "e 3x"));
      QCOMPARE(rig.core.channels.Inputs[3].MinLimit, 1.235);  // every store rewrites the three
      dialog.done(QDialog::Accepted);
    }
  }

  void decimalTypedWithEitherSeparator() {
    // All four pairs of configured separator and typed separator must give 0.5.
    for (const char separator : {'.', ','}) {
      for (const char* typed : {"0,5", "0.5"}) {
        Rig rig(64, 64, separator);
        TfmInputConfig dialog(rig.core);
        dialog.show();
        QLineEdit* min = Child<QLineEdit>(dialog, "edMinLimit");
        // The field already shows a number, so it is selected for the typed text to replace it.
        // The keys arrive one by one, and passing through "0," or "0." must not raise an error
        // box.
        min->selectAll();
        QTest::keyClicks(min, typed);
        QCOMPARE(rig.core.channels.Inputs[0].MinLimit, 0.5);
        QVERIFY(rig.core.documents.ConfigModified);
        QVERIFY(rig.platform.errorBoxes.empty());
      }
    }
  }

  // Typing is no error: "-" on the way to "-5", or a cleared field, says nothing and stores
  // nothing wrong. The text is checked when its field is left, and on OK and Appliquer, with
  // the message of the general error box; the field then has the focus again.
  void aNumberIsCheckedWhenItsFieldIsLeftNotWhileTyped() {
    Rig rig;
    rig.core.channels.Inputs[0].MinLimit = 1.0;
    rig.core.channels.Inputs[0].MaxLimit = 9.0;
    TfmInputConfig dialog(rig.core);
    dialog.show();
    // The checks depend on real focus changes, which need the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const std::string kMinusMessage("'-' n'est pas une valeur en virgule flottante correcte");
    QLineEdit* min = Child<QLineEdit>(dialog, "edMinLimit");
    QLineEdit* max = Child<QLineEdit>(dialog, "edMaxLimit");
    min->setFocus();
    min->selectAll();
    QTest::keyClick(min, Qt::Key_Minus);
    // The event loop runs for a moment, so that a box raised by a queued event would be seen too.
    QTest::qWait(20);
    QVERIFY(rig.platform.errorBoxes.empty());
    // A lone "-" is no number, so nothing is stored and the flag stays clear; the limits keep 1.0
    // and 9.0.
    QVERIFY(!rig.core.documents.ConfigModified);
    QCOMPARE(rig.core.channels.Inputs[0].MinLimit, 1.0);
    QCOMPARE(rig.core.channels.Inputs[0].MaxLimit, 9.0);
    QTest::keyClick(min, Qt::Key_5);  // "-5"
    QCOMPARE(rig.core.channels.Inputs[0].MinLimit, -5.0);
    QVERIFY(rig.core.documents.ConfigModified);

    // Cleared, then typed again: an empty field counts as 0.
    min->selectAll();
    QTest::keyClick(min, Qt::Key_Delete);
    QCOMPARE(rig.core.channels.Inputs[0].MinLimit, 0.0);
    QVERIFY(rig.platform.errorBoxes.empty());

    // Left with "-" (Tab): one box, the focus back in the field, nothing stored.
    QTest::keyClick(min, Qt::Key_Minus);
    QTest::keyClick(min, Qt::Key_Tab);
    // Waits for the box instead of testing at once, because it may come only after the key event
    // has been handled. The focus is awaited in the same way.
    QTRY_COMPARE(rig.platform.errorBoxes.size(), std::size_t{1});
    QCOMPARE(rig.platform.errorBoxes[0], kMinusMessage);
    QTRY_VERIFY(min->hasFocus());
    QCOMPARE(rig.core.channels.Inputs[0].MinLimit, 0.0);
    QTest::qWait(20);
    QCOMPARE(rig.platform.errorBoxes.size(), std::size_t{1});  // said once

    // A change elsewhere is stored while the field still holds "-".
    const uint8_t startAlarm = rig.core.channels.Inputs[0].StartAlarmEnabled;
    QTest::mouseClick(Child<QCheckBox>(dialog, "cbStartAlarmEnabled"), Qt::LeftButton);
    // The box is a toggle, so the expected value is the opposite of the one read before the click.
    QCOMPARE(rig.core.channels.Inputs[0].StartAlarmEnabled, uint8_t(startAlarm ? 0 : 1));
    QCOMPARE(rig.core.channels.Inputs[0].MinLimit, 0.0);
    QTRY_COMPARE(rig.platform.errorBoxes.size(), std::size_t{2});  // the click left the field

    // OK and Appliquer check it too and keep the dialog open; Enter is OK.
    QTest::mouseClick(Child<QPushButton>(dialog, "btnApply"), Qt::LeftButton);
    // The count rises by exactly one for each attempt: from 2 to 3 here, to 4 with OK and to 5
    // with Enter. No attempt may report the same text twice.
    QCOMPARE(rig.platform.errorBoxes.size(), std::size_t{3});
    QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    QCOMPARE(rig.platform.errorBoxes.size(), std::size_t{4});
    QVERIFY(dialog.isVisible());
    QTest::keyClick(min, Qt::Key_Return);
    QCOMPARE(rig.platform.errorBoxes.size(), std::size_t{5});
    QVERIFY(dialog.isVisible());
    QVERIFY(min->hasFocus());
    for (const std::string& box : rig.platform.errorBoxes) QCOMPARE(box, kMinusMessage);

    // Typed over: OK closes with the value.
    QTest::keyClicks(min, "-2,5");
    QCOMPARE(rig.core.channels.Inputs[0].MinLimit, -2.5);
    // Leaving the field with a valid number must raise no box; the count is still 5 at the end.
    QTest::mouseClick(max, Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(rig.platform.errorBoxes.size(), std::size_t{5});
  }

  void editsReachTheirFields() {
    Rig rig;
    TfmInputConfig dialog(rig.core);
    dialog.show();
    PressSwitch(*dialog.Matrix(), 4, 2);  // channel 66
    QTest::mouseClick(Child<QRadioButton>(dialog, "rbNominalStateON"), Qt::LeftButton);
    QCOMPARE(rig.core.channels.Inputs[66].NominalStateIsOn, 1);
    QCOMPARE(Child<QLineEdit>(dialog, "edAlarmeState")->text(), QStringLiteral("OFF"));
    QTest::mouseClick(Child<QCheckBox>(dialog, "cbStartAlarmEnabled"), Qt::LeftButton);
    QCOMPARE(rig.core.channels.Inputs[66].StartAlarmEnabled, 1);
    // The caption beside the box ticks it too.
    QTest::mouseClick(Child<QLabel>(dialog, "lblcbEndAlarmEnabled"), Qt::LeftButton);
    QCOMPARE(rig.core.channels.Inputs[66].EndAlarmEnabled, 1);
    // Setting the index in code counts as choosing the entry. Colour values are 0x00BBGGRR, so
    // blue is 0xFF0000.
    Child<TColorComboBox>(dialog, "edColor")->setCurrentIndex(12);  // Bleu
    QCOMPARE(rig.core.channels.Inputs[66].LineColor, 0xFF0000u);
    // Unticking the input hides its panel and greys its caption.
    QTest::mouseClick(Child<QCheckBox>(dialog, "cbInputEnabled"), Qt::LeftButton);
    QCOMPARE(rig.core.channels.Inputs[66].InputEnabled, 0);
    QVERIFY(!Child<QFrame>(dialog, "pnlInput")->isVisible());
    QVERIFY(!Child<QLineEdit>(dialog, "edInputCaption")->isEnabled());
    QCOMPARE(Child<QLabel>(dialog, "lblInputActive1")->text(), QStringLiteral("Entr\u00e9" "e disponible"));
  }

  // The record to paste exists from the start with every value zero, so pasting without a copy
  // clears the input instead of doing nothing.
  void pasteBeforeAnyCopyGivesAZeroRecord() {
    Rig rig;
    rig.core.channels.Inputs[5].MinLimit = 3.0;
    TfmInputConfig dialog(rig.core);
    dialog.show();
    PressSwitch(*dialog.Matrix(), 0, 5);
    dialog.findChild<QAction*>(QStringLiteral("mnuPaste"))->trigger();
    // The expected record is a default one with the caption of the target, because pasting leaves
    // the caption as it was.
    TInput zero;
    zero.Caption = "Entr\xE9" "e 5";
    QVERIFY(rig.core.channels.Inputs[5] == zero);
    // Pasting changes the core but, unlike typing in a field, does not mark the configuration as
    // modified.
    QVERIFY(!rig.core.documents.ConfigModified);
    QVERIFY(!Child<QFrame>(dialog, "pnlInput")->isVisible());  // a zero record is disabled
    QCOMPARE(Child<QLineEdit>(dialog, "edMinLimit")->text(), QStringLiteral("0.000"));
    QCOMPARE(Child<QLineEdit>(dialog, "edInputCaption")->text(), QStringLiteral("Entr\u00e9" "e 5"));
  }

  // The source is an analog input and the target a digital one. Limits and colour are carried over
  // even though a digital input does not use the limits, and the target keeps its own caption.
  void copyThenPasteOntoAnotherKind() {
    Rig rig;
    rig.core.channels.Inputs[1].MinLimit = -2.0;
    rig.core.channels.Inputs[1].LineColor = 0x00FF00;
    TfmInputConfig dialog(rig.core);
    dialog.show();
    PressSwitch(*dialog.Matrix(), 0, 1);
    dialog.findChild<QAction*>(QStringLiteral("mnuCopy"))->trigger();
    PressSwitch(*dialog.Matrix(), 6, 0);  // channel 96
    dialog.findChild<QAction*>(QStringLiteral("mnuPaste"))->trigger();
    QCOMPARE(rig.core.channels.Inputs[96].MinLimit, -2.0);
    QCOMPARE(rig.core.channels.Inputs[96].LineColor, 0x00FF00u);
    QCOMPARE(rig.core.channels.Inputs[96].Caption, std::string("Entr\xE9" "e 96"));
    // The colour box must follow the pasted record as well, not just the core.
    QCOMPARE(Child<TColorComboBox>(dialog, "edColor")->Color(), 0x00FF00u);
    QVERIFY(!rig.core.documents.ConfigModified);
  }

  void cancelRestoresAll128Inputs() {
    for (const bool byEscape : {false, true}) {
      Rig rig;
      // A full copy of the inputs, independent of the backup the dialog restores from.
      const auto before = rig.core.channels.Inputs;
      TfmInputConfig dialog(rig.core);
      dialog.show();
      // The four places are channels 0, 63, 64 and 127, the first and last of each kind, so a
      // restore that stopped short at either end would show.
      for (const auto& [line, position] : {std::pair{0, 0}, {3, 15}, {4, 0}, {7, 15}}) {
        PressSwitch(*dialog.Matrix(), line, position);
        QTest::keyClicks(Child<QLineEdit>(dialog, "edInputCaption"), "!");
        QTest::mouseClick(Child<QCheckBox>(dialog, "cbStartAlarmEnabled"), Qt::LeftButton);
      }
      // Nothing has been copied, so this replaces channel 127, the last one selected, with a zero
      // record; Cancel has to undo a paste as well as typed edits.
      dialog.findChild<QAction*>(QStringLiteral("mnuPaste"))->trigger();
      // Makes sure the edits really reached the core; without this, the comparison after Cancel
      // would also pass if nothing had ever changed.
      QVERIFY(rig.core.channels.Inputs != before);
      QVERIFY(rig.core.documents.ConfigModified);
      if (byEscape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
      else
        QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
      QVERIFY(!dialog.isVisible());
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
      // Compared one by one so that a failure names the channel.
      for (int c = 0; c < kChannelCount; ++c)
        QVERIFY2(rig.core.channels.Inputs[static_cast<std::size_t>(c)] ==
                     before[static_cast<std::size_t>(c)],
                 qPrintable(QString::number(c)));
      QVERIFY(rig.core.documents.ConfigModified);  // Cancel leaves the flag as it is
    }
  }

  void restoreBringsBackTheOpeningStateAndTheDialogStays() {
    Rig rig;
    const auto before = rig.core.channels.Inputs;
    TfmInputConfig dialog(rig.core);
    dialog.show();
    QTest::keyClicks(Child<QLineEdit>(dialog, "edInputCaption"), "abc");
    QTest::mouseClick(Child<QPushButton>(dialog, "btnRestore"), Qt::LeftButton);
    QVERIFY(rig.core.channels.Inputs == before);
    QVERIFY(dialog.isVisible());
    // Restoring the core is not enough: the field must be filled again from the restored record,
    // or it would still show "abc".
    QCOMPARE(Child<QLineEdit>(dialog, "edInputCaption")->text(), QStringLiteral("Entr\u00e9" "e 0"));
  }

  void okQuitterAndTheCloseBoxKeepTheEdits() {
    // The ways are OK, the menu's close entry, closing the window, and Enter in a field, which
    // works through the default button OK.
    for (int way = 0; way < 4; ++way) {
      Rig rig;
      TfmInputConfig dialog(rig.core);
      dialog.show();
      QTest::keyClicks(Child<QLineEdit>(dialog, "edInputCaption"), "+");
      switch (way) {
        case 0: QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton); break;
        case 1: dialog.findChild<QAction*>(QStringLiteral("mnuClose"))->trigger(); break;
        case 2: dialog.close(); break;
        case 3: QTest::keyClick(Child<QLineEdit>(dialog, "edInputCaption"), Qt::Key_Return); break;
      }
      QVERIFY2(!dialog.isVisible(), qPrintable(QString::number(way)));
      QCOMPARE(rig.core.channels.Inputs[0].Caption, std::string("Entr\xE9" "e 0+"));
      // For the menu entry and the window's close, only the kept edit is checked, not the result
      // code.
      if (way == 0 || way == 3) QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
  }

  void readButtonsShowTheValueOfTheMoment() {
    test_support::TempFolder folder;
    // The one test here that loads a real plug-in library, since the read buttons need something
    // to read from.
    std::filesystem::copy_file(VELNORIS_BIN_DIR "/_Simulation.hwl", folder.PathOf("_Simulation.hwl"));
    Rig rig;
    rig.core.paths.ProgramDir = folder.Path();
    ActivatePlugin(rig.core, folder.PathOf("_Simulation.hwl"));
    QVERIFY(rig.core.host.ActivePlugin.Loaded);
    rig.core.channels.Inputs[0].ActualValue = -1.0;  // no simulated value is negative
    // Taken after ActualValue is set, so the comparison at the end shows that the -1.0 is still in
    // the core although the field shows a new reading.
    const auto before = rig.core.channels.Inputs;
    TfmInputConfig dialog(rig.core);
    dialog.show();
    QLineEdit* value = Child<QLineEdit>(dialog, "edActualValue");
    QCOMPARE(value->text(), QStringLiteral("-1.000"));
    QTest::mouseClick(Child<QPushButton>(dialog, "btnReadActualValue"), Qt::LeftButton);
    bool isNumber = false;
    const double read = value->text().toDouble(&isNumber);
    QVERIFY2(isNumber && read >= 0.0, qPrintable(value->text()));
    // The reading must be shown with three decimals, like the limits.
    QCOMPARE(value->text().section(QLatin1Char('.'), 1).size(), 3);
    PressSwitch(*dialog.Matrix(), 4, 0);
    QTest::mouseClick(Child<QPushButton>(dialog, "btnReadActualState"), Qt::LeftButton);
    const QString state = Child<QLineEdit>(dialog, "edActualStatus")->text();
    QVERIFY2(state == QLatin1String("ON") || state == QLatin1String("OFF"), qPrintable(state));
    QVERIFY(rig.core.channels.Inputs == before);  // shown only
    QVERIFY(!rig.core.documents.ConfigModified);
    QVERIFY(rig.platform.errorBoxes.empty());
  }

  void everyControlIsReachableWithTab() {
    Rig rig;
    TfmInputConfig dialog(rig.core);
    dialog.show();
    // Makes the dialog the active window, so that focusWidget returns its controls and Tab moves
    // between them.
    QApplication::setActiveWindow(&dialog);
    dialog.Matrix()->setFocus();
    QStringList reached;
    // Thirty steps are more than the thirteen controls looked for, and the limit ends the loop, as
    // Tab goes round without end. Each Tab is sent to whichever widget has the focus at that
    // moment.
    for (int i = 0; i < 30; ++i) {
      QWidget* focus = QApplication::focusWidget();
      if (focus == nullptr) break;
      reached << focus->objectName();
      QTest::keyClick(focus, Qt::Key_Tab);
    }
    // The check is that each control is reached, not in which order.
    for (const char* name : {"kvCommutator1", "cbInputEnabled", "edInputCaption", "edMinLimit",
                             "edMaxLimit", "edCANFullScaleValue", "cbStartAlarmEnabled",
                             "cbEndAlarmEnabled", "edColor", "btnRestore", "btnApply", "btnOK",
                             "btnCancel"})
      QVERIFY2(reached.contains(QString::fromLatin1(name)), name);
    // The group caption is hidden, so Tab must pass it by.
    QVERIFY(!reached.contains(QStringLiteral("edGroupCaption")));
    // The text beside the box is a separate label, so the box needs an accessible name of its own
    // for screen readers.
    QVERIFY(!Child<QCheckBox>(dialog, "cbStartAlarmEnabled")->accessibleName().isEmpty());
  }
};

}  // namespace velnoris

// Runs every private slot of the class as a test, under an application object that the widgets
// need.
QTEST_MAIN(velnoris::TestFrmInputConfig)
#include "tst_frm_input_config.moc"
