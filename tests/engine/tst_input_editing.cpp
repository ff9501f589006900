// The input configuration's editing rules on the channel table: numbers typed with either
// separator, the order in which one input is stored and where a bad number stops it, copy and
// paste of one input, and choosing inputs without marking the configuration modified.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/channel_model.h"
#include "engine/input_editing.h"

namespace velnoris {
namespace {

// Both loops together make twelve checks, because each text must give the same value whichever
// separator the user has. The comma is a decimal mark and not a thousands mark, so " 12,000 " is
// 12.0. Blanks around the number are ignored, and an empty text counts as 0 instead of failing.
TEST(TypedNumbers, EitherSeparatorUnderEitherUserSeparator) {
  struct Case {
    const char* text;
    double value;
  };
  const std::vector<Case> cases = {
      {"0,5", 0.5}, {"0.5", 0.5}, {"", 0.0}, {"-2.25", -2.25}, {" 12,000 ", 12.0}, {"1e3", 1000.0}};
  for (char separator : {'.', ','}) {
    for (const Case& c : cases) {
      EXPECT_DOUBLE_EQ(ParseTypedFloat(c.text, separator), c.value)
          << "'" << c.text << "' under '" << separator << "'";
    }
  }
}

// The message quotes the text after its separators were changed to the user's, not as typed: under
// ',' the text "1,2.3" is shown as '1,2,3'.
TEST(TypedNumbers, ATextThatIsNoNumberNamesItself) {
  struct Case {
    const char* text;
    char separator;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"-", '.', "'-' n'est pas une valeur en virgule flottante correcte"},
      {"1,2.3", ',', "'1,2,3' n'est pas une valeur en virgule flottante correcte"},
      {"abc", '.', "'abc' n'est pas une valeur en virgule flottante correcte"},
  };
  for (const Case& c : cases) {
    try {
      ParseTypedFloat(c.text, c.separator);
      // Reached only when nothing was thrown. It doesn't end the test, so the remaining cases
      // still run.
      ADD_FAILURE() << c.text << " was taken as a number";
    } catch (const Error& e) {
      EXPECT_EQ(e.Text(), c.shown);
    }
  }
}

class StoringAnInput : public ::testing::Test {
 protected:
  void SetUp() override {
    table.Groups[0].Caption = "Groupe_A1";
    table.Groups[5].Caption = "Groupe_D2";
  }
  InputEdit AnalogEdit() const {
    InputEdit edit;
    edit.groupCaption = "Moteurs";
    edit.inputEnabled = true;
    edit.caption = "Pression";
    edit.startAlarmEnabled = true;
    edit.endAlarmEnabled = false;
    edit.lineColor = 0x00FF00;
    edit.canFullScaleText = "5.000";
    edit.minLimitText = "0,5";
    edit.maxLimitText = "4.5";
    return edit;
  }
  ChannelTable table;
  Documents documents;
};

TEST_F(StoringAnInput, AnalogTakesEveryFieldAndMarksTheConfiguration) {
  table.Inputs[3].NominalStateIsOn = 1;
  StoreInputEdit(table, documents, 0, 3, AnalogEdit(), ',');
  const TInput& input = table.Inputs[3];
  EXPECT_EQ(table.Groups[0].Caption, "Moteurs");
  EXPECT_EQ(input.InputEnabled, 1);
  EXPECT_EQ(input.Caption, "Pression");
  EXPECT_EQ(input.StartAlarmEnabled, 1);
  EXPECT_EQ(input.EndAlarmEnabled, 0);
  EXPECT_EQ(input.LineColor, 0x00FF00u);
  EXPECT_DOUBLE_EQ(input.CANFullScale, 5.0);
  EXPECT_DOUBLE_EQ(input.MinLimit, 0.5);
  EXPECT_DOUBLE_EQ(input.MaxLimit, 4.5);
  EXPECT_EQ(input.NominalStateIsOn, 1);  // an analog input's nominal state is not touched
  EXPECT_TRUE(documents.ConfigModified);
}

TEST_F(StoringAnInput, ABadNumberStopsAtItsField) {
  table.Inputs[3].MinLimit = 1.0;
  table.Inputs[3].MaxLimit = 2.0;
  InputEdit edit = AnalogEdit();
  edit.minLimitText = "-";  // on its way to "-5"
  EXPECT_THROW(StoreInputEdit(table, documents, 0, 3, edit, '.'), Error);
  const TInput& input = table.Inputs[3];
  EXPECT_EQ(input.Caption, "Pression");         // before the numbers: stored
  EXPECT_DOUBLE_EQ(input.CANFullScale, 5.0);    // the number before it: stored
  EXPECT_DOUBLE_EQ(input.MinLimit, 1.0);        // its own field and the one after: not
  EXPECT_DOUBLE_EQ(input.MaxLimit, 2.0);
  EXPECT_FALSE(documents.ConfigModified);
}

// While the dialog is open: a number still being typed stores nothing and says nothing; an edit
// of another control is stored whole, the unfinished number keeping its field's value.
TEST_F(StoringAnInput, AsTypedAnUnfinishedNumberKeepsItsFieldAndThrowsNothing) {
  struct Case {
    const char* name;
    std::optional<NumberField> typed;
    bool stored;
  };
  const Case cases[] = {
      {"the unfinished number itself", NumberField::MinLimit, false},
      {"another number", NumberField::MaxLimit, true},
      {"a control that is no number", std::nullopt, true},
  };
  for (const Case& c : cases) {
    table = ChannelTable{};
    documents = Documents{};
    table.Inputs[3].MinLimit = 1.0;
    table.Inputs[3].MaxLimit = 2.0;
    InputEdit edit = AnalogEdit();
    edit.minLimitText = "-";
    EXPECT_NO_THROW(StoreInputEditAsTyped(table, documents, 0, 3, edit, '.', c.typed)) << c.name;
    const TInput& input = table.Inputs[3];
    EXPECT_EQ(documents.ConfigModified, c.stored) << c.name;
    EXPECT_EQ(input.Caption, c.stored ? "Pression" : "") << c.name;
    EXPECT_DOUBLE_EQ(input.MinLimit, 1.0) << c.name;
    EXPECT_DOUBLE_EQ(input.MaxLimit, c.stored ? 4.5 : 2.0) << c.name;
  }
  // A cleared field is no unfinished number: it counts as 0.
  InputEdit cleared = AnalogEdit();
  cleared.maxLimitText.clear();
  StoreInputEditAsTyped(table, documents, 0, 3, cleared, '.', NumberField::MaxLimit);
  EXPECT_DOUBLE_EQ(table.Inputs[3].MaxLimit, 0.0);
  EXPECT_TRUE(IsTypedFloat("", '.'));
  EXPECT_FALSE(IsTypedFloat("-", '.'));
  EXPECT_TRUE(IsTypedFloat("-5,5", '.'));
}

TEST_F(StoringAnInput, DigitalTakesTheNominalStateAndIgnoresTheNumberTexts) {
  table.Inputs[84].MinLimit = 7.0;
  InputEdit edit = AnalogEdit();
  edit.groupCaption = "Vannes";
  edit.minLimitText = "not a number";
  edit.nominalStateIsOn = true;
  StoreInputEdit(table, documents, 5, 84, edit, '.');
  EXPECT_EQ(table.Groups[5].Caption, "Vannes");
  EXPECT_EQ(table.Inputs[84].NominalStateIsOn, 1);
  EXPECT_DOUBLE_EQ(table.Inputs[84].MinLimit, 7.0);
  EXPECT_TRUE(documents.ConfigModified);
}

TEST_F(StoringAnInput, LimitsShowThreeDecimalsAndAreStoredWithThoseOnly) {
  table.Inputs[2].MinLimit = 1.23456;
  table.Inputs[2].MaxLimit = -0.0004;
  table.Inputs[2].CANFullScale = 10.0;
  const InputEdit shown = InputEditOf(table, 0, 2);
  EXPECT_EQ(shown.minLimitText, "1.235");
  EXPECT_EQ(shown.maxLimitText, "0.000");
  EXPECT_EQ(shown.canFullScaleText, "10.000");
  StoreInputEdit(table, documents, 0, 2, shown, ',');
  EXPECT_DOUBLE_EQ(table.Inputs[2].MinLimit, 1.235);
  EXPECT_DOUBLE_EQ(table.Inputs[2].MaxLimit, 0.0);
  // A digital input shows no limits.
  table.Inputs[70].MinLimit = 3.0;
  EXPECT_EQ(InputEditOf(table, 4, 70).minLimitText, "");
}

TEST(CopyAndPaste, PasteBeforeAnyCopyGivesAnAllZeroRecordUnderItsOwnCaption) {
  ChannelTable table;
  Documents documents;
  TInput& input = table.Inputs[10];
  input = {"Temp\xE9rature", 1, 5, 2, 1, 1, 1, 0x0000FF, 1, 5.0, 2.5, -1.0, 4.0, 1, 1};
  PasteInput(table, 10);
  TInput expected;
  expected.Caption = "Temp\xE9rature";
  EXPECT_EQ(table.Inputs[10], expected);
  EXPECT_FALSE(documents.ConfigModified);  // copy and paste are not given the documents
}

TEST(CopyAndPaste, AnAnalogInputOntoADigitalOneCopiesEveryField) {
  ChannelTable table;
  Documents documents;
  table.Inputs[1] = {"A2", 1, 5, 2, 1, 0, 1, 0xFF00FF, 1, 5.0, 2.5, -1.0, 4.0, 0, 0};
  table.Inputs[100].Caption = "D37";
  CopyInput(table, 1);
  table.Inputs[1].MinLimit = 99.0;  // the clipboard holds a copy, not a reference
  PasteInput(table, 100);
  TInput expected = table.InputClipboard;
  expected.Caption = "D37";
  EXPECT_EQ(table.Inputs[100], expected);
  EXPECT_DOUBLE_EQ(table.Inputs[100].MinLimit, -1.0);
  EXPECT_EQ(table.Inputs[100].InAlarm, 1);  // live fields too
  EXPECT_FALSE(documents.ConfigModified);  // copy and paste are not given the documents
}

TEST(ChoosingInputs, NeverMarksTheConfigurationButKeepsAMarkAlreadyThere) {
  ChannelTable table;
  Documents documents;
  KeepConfigUnmodified(documents, [&] { StoreInputEdit(table, documents, 4, 64, InputEdit{}, '.'); });
  EXPECT_FALSE(documents.ConfigModified);
  // A failure inside still puts the flag back.
  EXPECT_THROW(KeepConfigUnmodified(documents, [&] {
                 documents.ConfigModified = true;
                 throw std::runtime_error("stop");
               }),
               std::runtime_error);
  EXPECT_FALSE(documents.ConfigModified);
  documents.ConfigModified = true;
  KeepConfigUnmodified(documents, [] {});
  EXPECT_TRUE(documents.ConfigModified);
}

TEST(Matrix, LinesColumnsAndNames) {
  // A channel is line * 16 + column: 5 * 16 + 4 = 84, and the last one is 7 * 16 + 15 = 127.
  EXPECT_EQ(ChannelOf(5, 4), 84);
  EXPECT_EQ(ChannelOf(0, 14), 14);
  EXPECT_EQ(ChannelOf(7, 15), 127);
  const std::vector<std::string> names{"A1", "A2", "A3", "A4", "D1", "D2", "D3", "D4"};
  for (int line = 0; line < 8; ++line) EXPECT_EQ(GroupLineName(line), names[static_cast<std::size_t>(line)]);
  EXPECT_EQ(AlarmStateText(true), "OFF");
  EXPECT_EQ(AlarmStateText(false), "ON");
}

}  // namespace
}  // namespace velnoris
