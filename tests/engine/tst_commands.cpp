// The commands the main window binds to its actions, run through the scripted platform.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "engine/chart_commands.h"
#include "engine/close_query.h"
#include "engine/command_dispatch.h"
#include "engine/command_table.h"
#include "engine/cursor_readout.h"
#include "engine/data_commands.h"
#include "engine/data_files.h"
#include "engine/capture_loop.h"
#include "engine/plugin_commands.h"
#include "host/plugin_registry.h"
#include "tests/engine/support/engine_rig.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

using test_support::EngineRig;
namespace fs = std::filesystem;

// Runs the window's commands on an EngineRig, whose fake platform takes dialog choices and answers
// set up by the test and records the requests, messages, questions and error boxes that result. A
// command changes the core directly, and DispatchCommand around it turns an Error into an error
// box and a SilentAbort into a quiet end. Several tests leave the choices empty, which the fake
// treats as a cancelled dialog. The capture command does not return until the capture stops, so
// commands given meanwhile are run from the rig's hooks.
constexpr const char* kSaveDataQuestion =
    "Les donn\xE9" "es actuellement affich\xE9" "es ont \xE9t\xE9 modifi\xE9" "es.\r\n"
    "Voulez-vous sauvegarder les modifications ?";

// --- The command table and the enabling rule ---

TEST(CommandTable, IdentifiersIndexTheTableAndNamesAreUnique) {
  // An entry's id must equal its position, so adding or moving a command on only one side, the
  // enum or the table, fails here.
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(kCommands[i].id), i) << kCommands[i].name;
    for (std::size_t j = i + 1; j < kCommands.size(); ++j)
      EXPECT_STRNE(kCommands[i].name, kCommands[j].name);
  }
}

TEST(CommandTable, CaptionsKeysAndIconsAsTheWindowShowsThem) {
  struct Case { CommandId id; const char* caption; const char* key; CommandIcon icon; };
  const std::vector<Case> cases = {
      {CommandId::ConfigNew, "Nouvelle configuration...", "Ctrl+N", CommandIcon::New},
      {CommandId::DataOpen, "Ouvrir fichier de donn\xE9" "es...", "Ctrl+O", CommandIcon::Open},
      {CommandId::DataInsert, "Ins\xE9rer fichier de donn\xE9" "es...", "", CommandIcon::None},
      {CommandId::DataSave, "Sauver fichier de donn\xE9" "es", "Ctrl+S", CommandIcon::Save},
      {CommandId::ChartZoomReset, "Reset du zoom (\xE0 100 %)", "", CommandIcon::ZoomReset},
      {CommandId::CaptureStart, "D\xE9marrer acquisition", "F9", CommandIcon::Start},
      {CommandId::CaptureStop, "Arr\xEAter acquisition", "F10", CommandIcon::Stop},
      {CommandId::CaptureRunTest, "Test", "F11", CommandIcon::Test},
      {CommandId::CaptureDoResetHard, "Reset mat\xE9riel", "F12", CommandIcon::None},
      {CommandId::Close, "Quitter", "", CommandIcon::Quit},
      {CommandId::ChartExport, "Exporter...", "", CommandIcon::Save},
      {CommandId::ChartPrintPreview, "Aper\xE7u avant impression...", "", CommandIcon::None},
  };
  for (const Case& c : cases) {
    const CommandInfo& info = CommandInfoOf(c.id);
    EXPECT_STREQ(info.caption, c.caption) << info.name;
    EXPECT_STREQ(info.shortcut, c.key) << info.name;
    EXPECT_EQ(info.icon, c.icon) << info.name;
  }
}

TEST(CommandTable, EnablingRuleInBothStates) {
  // Commands for which the rule gives no value: a capture starting or ending must not touch their
  // enabled state.
  const std::vector<CommandId> leftAlone = {
      CommandId::ChartCopyToClipboardBitmap, CommandId::ChartCopyToClipboardMetafile,
      CommandId::ChartZoomPlus, CommandId::ChartZoomMinus, CommandId::ChartZoomReset,
      CommandId::ChartClearAll, CommandId::AlarmResetCount, CommandId::CaptureDoResetHard,
      CommandId::PluginGetInputsLabel};
  int switchedOff = 0;
  for (const CommandInfo& command : kCommands) {
    const auto idle = EnabledByRule(command, false);
    const auto capturing = EnabledByRule(command, true);
    const bool alone = std::find(leftAlone.begin(), leftAlone.end(), command.id) != leftAlone.end();
    if (alone) {
      EXPECT_FALSE(idle.has_value()) << command.name;
      EXPECT_FALSE(capturing.has_value()) << command.name;
    } else if (command.id == CommandId::CaptureStop) {
      // An optional without a value is not equal to false, so this also fails if the rule leaves
      // CaptureStop alone.
      EXPECT_EQ(idle, false);
      EXPECT_EQ(capturing, true);
    } else {
      EXPECT_EQ(idle, true) << command.name;
      EXPECT_EQ(capturing, false) << command.name;
      ++switchedOff;
    }
  }
  // The 9 commands in leftAlone and CaptureStop make the 10 taken off. A new command that follows
  // the common rule raises both sides; one that the rule ignores has to be added to the list and
  // the number.
  EXPECT_EQ(switchedOff, kCommandCount - 10);
}

// --- Zoom ---

TEST(ZoomCommands, StepsStopAtTheirBoundsAndApplyEachTime) {
  EngineRig rig;
  // At 5 points a step, 18 presses lead from 100 exactly to 10, and the 140 further down from 100
  // to 800; the extra press after each loop meets the bound.
  for (int i = 0; i < 18; ++i) ActChartZoomMinus(rig.core);
  EXPECT_EQ(rig.core.CurrentZoom, 10);
  ActChartZoomMinus(rig.core);
  EXPECT_EQ(rig.core.CurrentZoom, 10);
  // The press at the bound changes nothing but still applies the zoom, so 18 + 1 calls are
  // recorded.
  EXPECT_EQ(rig.platform.zoomsApplied.size(), 19u);
  EXPECT_EQ(rig.platform.zoomsApplied.back(), 10);

  ActChartZoomReset(rig.core);
  EXPECT_EQ(rig.core.CurrentZoom, 100);
  for (int i = 0; i < 140; ++i) ActChartZoomPlus(rig.core);
  EXPECT_EQ(rig.core.CurrentZoom, 800);
  ActChartZoomPlus(rig.core);
  EXPECT_EQ(rig.core.CurrentZoom, 800);
  EXPECT_EQ(rig.platform.zoomsApplied.back(), 800);
}

TEST(ZoomCommands, HintsCarryThePercentAfterALoneCarriageReturn) {
  EXPECT_EQ(ZoomHint(CommandId::ChartZoomPlus, 105), "Zoom avant\rActuellement: 105 %");
  EXPECT_EQ(ZoomHint(CommandId::ChartZoomMinus, 100), "Zoom arri\xE8re\rActuellement: 100 %");
  // The reset hint ignores the zoom it is given: 150 does not appear in it.
  EXPECT_EQ(ZoomHint(CommandId::ChartZoomReset, 150), "Reset du zoom (\xE0 100 %)");
}

TEST(ZoomCommands, SwitchOffResetsTheZoomAndOnAgainKeepsIt) {
  EngineRig rig;
  ActChartZoomPlus(rig.core);
  EXPECT_FALSE(ActChartToggleZoomSwitch(rig.core));
  EXPECT_EQ(rig.core.CurrentZoom, 100);
  EXPECT_EQ(rig.platform.zoomsApplied.back(), 100);
  const auto applied = rig.platform.zoomsApplied.size();
  EXPECT_TRUE(ActChartToggleZoomSwitch(rig.core));
  EXPECT_EQ(rig.core.CurrentZoom, 100);
  EXPECT_EQ(rig.platform.zoomsApplied.size(), applied);
}

// --- Data files ---

class DataCommands : public ::testing::Test {
 protected:
  EngineRig rig;

  // A data file with the shown channels 0 and 64 of the rig, written through the engine.
  std::string WriteSample(const std::string& name, double time) {
    rig.ShowChannels({0, 64});
    rig.core.series[0].Add(time, 2.0, 255);
    rig.core.series[64].Add(time, 1.9, 255);
    const std::string path = rig.folder.Path() + name;
    WriteDataFile(rig.core, path);
    // Empties the chart, so that a later Count() counts points read from a file and not those
    // added here.
    ActChartClearAll(rig.core);
    return path;
  }
};

// A file of fewer inputs than the window shows: its traces are drawn in the lanes the reading
// gave them, whatever lanes the other shown inputs take after it, so Save As, the readout and
// the table give back the file's own values.
TEST_F(DataCommands, AnOpenedFileKeepsItsValuesWhateverElseIsShown) {
  const std::string path = rig.folder.Path() + "deux.dat";
  std::ofstream(path, std::ios::binary) << "VELNORIS VER 2.0\r\n"
                                           "64;45000.0;0.900;\r\n64;45000.5;0.010;\r\n"
                                           "0;45000.0;2.500;\r\n0;45000.5;2.750;\r\n";
  rig.ShowChannels({0, 1, 2, 64, 65});  // more inputs shown than the file holds
  rig.platform.openChoices.push_back({path});
  ActDataOpen(rig.core);
  ASSERT_EQ(rig.core.series[0].Count(), 2u);

  const std::string copy = rig.folder.Path() + "copie.dat";
  rig.platform.saveChoices.push_back(copy);
  ActDataSaveAs(rig.core);
  std::string values;
  std::istringstream in(test_support::ReadBytes(copy));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    DataLine data;
    if (ParseDataLine(line, '.', data)) values += std::to_string(data.channel) + ":" + FormatFixedDecimals(data.value, 3) + " ";
  }
  EXPECT_EQ(values, "64:0.900 64:0.010 0:2.500 0:2.750 ");

  const CursorReadout readout = ReadCursor(rig.core.series, ShownInputsOf(rig.core.series, rig.core.channels), 45000.6, 0.0);
  for (const ReadoutEntry& e : readout.entries) {
    if (e.channel == 0) {
      EXPECT_DOUBLE_EQ(e.value, 2.75);
    } else if (e.channel == 64) {
      EXPECT_DOUBLE_EQ(e.value, 0.0);
    }
  }
}

TEST_F(DataCommands, OpenReadsTheChosenFileAndResetsTheZoom) {
  const std::string path = WriteSample("a.dat", 45000.0);
  ActChartZoomPlus(rig.core);
  rig.platform.openChoices.push_back({path});
  ActDataOpen(rig.core);
  ASSERT_EQ(rig.platform.openRequests.size(), 1u);
  const FileDialogRequest& request = rig.platform.openRequests[0];
  EXPECT_EQ(request.filter, "Fichiers de donn\xE9" "es (*.dat)|*.dat");
  EXPECT_EQ(request.defaultExtension, "dat");
  EXPECT_EQ(request.initialDir, rig.core.paths.RecordsDir);
  EXPECT_FALSE(request.multiSelect);
  EXPECT_EQ(rig.core.series[0].Count(), 1u);
  EXPECT_EQ(rig.core.documents.DataFileName, path);
  EXPECT_EQ(rig.core.CurrentZoom, 100);
  EXPECT_EQ(rig.platform.zoomsApplied.back(), 100);
}

// Modified data in the chart (merged files, a capture) are replaced by Open only after the
// closing rules' question: Yes saves them first, No drops them, Cancel (or a cancelled Save As)
// keeps them and their name.
TEST_F(DataCommands, OpenAsksBeforeReplacingModifiedData) {
  struct Case {
    const char* name;
    Answer answer;
    bool saveAsChosen;  // Yes: the Save As dialog confirms a name
    bool opened;
  };
  const Case cases[] = {
      {"Yes", Answer::Yes, true, true},
      {"YesThenSaveAsCancelled", Answer::Yes, false, false},
      {"No", Answer::No, false, true},
      {"Cancel", Answer::Cancel, false, false},
  };
  for (const Case& c : cases) {
    EngineRig r;
    const std::string other = WriteSample(std::string(c.name) + "-other.dat", 45000.0);
    r.ShowChannels({0, 64});
    r.core.series[0].Add(45100.0, 3.0, 255);
    r.core.series[0].Add(45100.5, 4.0, 255);
    r.core.documents.DataFileName = "nouveau.dat";
    r.core.documents.DataModified = true;
    r.platform.answers.push_back(c.answer);
    r.platform.openChoices.push_back({other});
    const std::string saved = r.folder.Path() + "saved.dat";
    if (c.saveAsChosen) r.platform.saveChoices.push_back(saved);
    ActDataOpen(r.core);
    ASSERT_EQ(r.platform.questions.size(), 1u) << c.name;
    EXPECT_EQ(r.platform.questions[0], kSaveDataQuestion) << c.name;
    EXPECT_EQ(r.core.series[0].Count(), c.opened ? 1u : 2u) << c.name;
    EXPECT_EQ(r.core.documents.DataFileName, c.opened ? other : "nouveau.dat") << c.name;
    EXPECT_EQ(r.core.documents.DataModified, !c.opened) << c.name;
    EXPECT_EQ(std::ifstream(saved).good(), c.saveAsChosen) << c.name;
  }
}

TEST_F(DataCommands, OpenOverUnmodifiedDataAsksNothing) {
  const std::string path = WriteSample("a.dat", 45000.0);
  rig.core.documents.DataModified = false;
  rig.platform.openChoices.push_back({path});
  ActDataOpen(rig.core);
  EXPECT_TRUE(rig.platform.questions.empty());
  EXPECT_EQ(rig.core.documents.DataFileName, path);
}

// A file holding a value or a time the chart cannot place keeps every point, and the user is
// told how many were left out of the scale (which the other points then set).
TEST_F(DataCommands, OpenTellsHowManyPointsAreLeftOutOfTheScale) {
  const std::string huge = "1" + std::string(308, '0') + ".000";   // 1e308
  const std::string far = "1" + std::string(300, '0') + ".0";       // 1e300 days
  const std::string path = rig.folder.Path() + "huge.dat";
  std::ofstream(path, std::ios::binary) << "VELNORIS VER 2.0\r\nCOLOR_  0=65280\r\nTITLE_  0=A\r\n"
                                        << "0;45000.500000000000000;1.000;\r\n"
                                        << "0;45000.500011574076800;" << huge << ";\r\n"
                                        << "0;45000.500023148153600;2.000;\r\n"
                                        << "0;" << far << ";3.000;\r\n";
  rig.platform.openChoices.push_back({path});
  ActDataOpen(rig.core);
  EXPECT_EQ(rig.core.series[0].Count(), 4u);
  ASSERT_EQ(rig.platform.messages.size(), 1u);
  EXPECT_EQ(rig.platform.messages[0],
            "2 points de huge.dat sont hors de l'\xE9" "chelle du graphique (valeur ou date d\xE9mesur\xE9" "e) : "
            "l'\xE9" "chelle est celle des autres points, ceux-ci ne sont pas dessin\xE9s.");
  // Inserting an ordinary file tells nothing more.
  rig.platform.messages.clear();
  const std::string plain = WriteSample("plain.dat", 45001.0);
  rig.platform.openChoices.push_back({path, plain});
  ActDataInsert(rig.core);
  ASSERT_EQ(rig.platform.messages.size(), 1u);  // huge.dat again: its own two
  EXPECT_EQ(rig.platform.messages[0].rfind("2 points de huge.dat", 0), 0u) << rig.platform.messages[0];
}

TEST_F(DataCommands, CancelledOpenAndInsertChangeNothing) {
  rig.core.documents.DataFileName = "x.dat";
  ActDataOpen(rig.core);
  ActDataInsert(rig.core);
  EXPECT_EQ(rig.core.documents.DataFileName, "x.dat");
  EXPECT_FALSE(rig.core.documents.DataModified);
  EXPECT_TRUE(rig.platform.openRequests[1].multiSelect);
}

TEST_F(DataCommands, InsertMergesEveryFileAndNamesTheResultNouveau) {
  const std::string first = WriteSample("a.dat", 45000.0);
  const std::string second = WriteSample("b.dat", 45001.0);
  rig.platform.openChoices.push_back({first, second});
  ActDataInsert(rig.core);
  EXPECT_EQ(rig.core.series[0].Count(), 2u);
  EXPECT_EQ(rig.core.documents.DataFileName, "nouveau.dat");
  EXPECT_EQ(rig.platform.windowCaption, "Acquisition de donn\xE9" "es A / D - nouveau.dat");
  EXPECT_TRUE(rig.core.documents.DataModified);
}

TEST_F(DataCommands, SaveWritesAnExistingFileAndAsksForANameOtherwise) {
  const std::string path = WriteSample("a.dat", 45000.0);
  rig.core.documents.DataFileName = path;
  rig.core.documents.DataModified = true;
  ActDataSave(rig.core);
  EXPECT_TRUE(rig.platform.saveRequests.empty());
  EXPECT_FALSE(rig.core.documents.DataModified);

  rig.core.documents.DataFileName = "nouveau.dat";  // no such file in the current folder
  const std::string chosen = rig.folder.Path() + "chosen.dat";
  rig.platform.saveChoices.push_back(chosen);
  ActDataSave(rig.core);
  ASSERT_EQ(rig.platform.saveRequests.size(), 1u);
  EXPECT_EQ(rig.platform.saveRequests[0].defaultExtension, "dat");
  EXPECT_TRUE(std::ifstream(chosen).good());
  EXPECT_EQ(rig.core.documents.DataFileName, chosen);
}

// A file that is not a data file, chosen alone or among data files, is named in the error box
// and changes nothing: neither the chart, nor the file name, nor the modified flag; modified
// data are not asked about first, since nothing would replace them.
TEST_F(DataCommands, AFileThatIsNotADataFileIsToldAndChangesNothing) {
  const std::string good = WriteSample("a.dat", 45000.0);
  const std::string other = rig.folder.Path() + "notes.txt";
  std::ofstream(other, std::ios::binary) << "Notes du 5 mars\r\nCOLOR_  0=42\r\n0;45002.0;1.0;\r\n";
  struct Case {
    const char* name;
    bool insert;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {{"open", false, {other}},
                                   {"insert alone", true, {other}},
                                   {"insert after a data file", true, {good, other}},
                                   {"insert before a data file", true, {other, good}}};
  for (const Case& c : cases) {
    for (bool modified : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (modified ? ", data modified" : ""));
      rig.platform.openChoices.push_back({good});
      ActDataOpen(rig.core);
      rig.core.documents.DataModified = modified;
      const std::string caption = rig.platform.windowCaption;
      const uint32_t color = rig.core.channels.Inputs[0].LineColor;
      rig.platform.errorBoxes.clear();
      rig.platform.questions.clear();
      rig.platform.openChoices.push_back(c.files);
      EXPECT_FALSE(DispatchCommand(rig.platform, [&] { c.insert ? ActDataInsert(rig.core) : ActDataOpen(rig.core); }));
      EXPECT_EQ(rig.platform.errorBoxes,
                std::vector<std::string>{"Le fichier " + other + " n'est pas un fichier de donn\xE9" "es."});
      EXPECT_TRUE(rig.platform.questions.empty());  // nothing to ask about: nothing is dropped
      EXPECT_EQ(rig.core.series[0].Count(), 1u);
      EXPECT_EQ(rig.core.series[64].Count(), 1u);
      EXPECT_EQ(rig.core.channels.Inputs[0].LineColor, color);
      EXPECT_EQ(rig.core.documents.DataFileName, good);
      EXPECT_EQ(rig.core.documents.DataModified, modified);
      EXPECT_EQ(rig.platform.windowCaption, caption);
      rig.core.documents.DataModified = false;
    }
  }
}

// After a capture the last record is the current data file. Save then asks for a name, however
// the record's path is spelt, and the record keeps what the recorder wrote; a record of an
// earlier run opened by the user is saved over as any data file.
TEST_F(DataCommands, SaveNeverWritesOverARecordOfThisRun) {
  rig.ShowChannels({0});
  rig.core.settings.ChartInsertMarkerOnStartCapture = false;
  rig.core.settings.ChartMaxPoints = 0;  // a record at the end of every tick
  rig.core.settings.ChartMaxPointsBeforeFirstAlarm = 0;
  rig.core.settings.ChartMaxPointsAfterLastAlarm = 0;
  rig.atWait = [this](int tick) {
    if (tick == 3) ActCaptureStop(rig.core);
  };
  ActCaptureStart(rig.core);
  const std::string record = rig.core.documents.DataFileName;
  ASSERT_EQ(record.rfind(rig.folder.Path() + "05_03_2024_", 0), 0u) << record;
  EXPECT_FALSE(rig.core.documents.DataModified);
  const std::string written = test_support::ReadBytes(record);
  rig.core.series[0].Add(45356.6, 5.0, 255);  // the chart goes on after the record

  const std::string sameRecord = rig.folder.Path() + "./" + ExtractFileName(record);
  for (const std::string& name : {record, sameRecord}) {
    SCOPED_TRACE(name);
    rig.core.documents.DataFileName = name;
    rig.platform.saveRequests.clear();
    ActDataSave(rig.core);  // the dialog is cancelled
    EXPECT_EQ(rig.platform.saveRequests.size(), 1u);
    EXPECT_EQ(test_support::ReadBytes(record), written);
    EXPECT_EQ(rig.core.documents.DataFileName, name);
  }

  const std::string chosen = rig.folder.Path() + "essai.dat";
  rig.platform.saveChoices.push_back(chosen);
  ActDataSave(rig.core);
  EXPECT_EQ(rig.core.documents.DataFileName, chosen);
  EXPECT_EQ(test_support::ReadBytes(record), written);
  rig.platform.saveRequests.clear();
  ActDataSave(rig.core);  // a file of the user's: written again without a question
  EXPECT_TRUE(rig.platform.saveRequests.empty());

  // The next run knows nothing of this one's records.
  EngineRig next;
  next.ShowChannels({0});
  next.core.series[0].Add(45357.0, 1.0, 255);
  next.core.documents.DataFileName = record;
  ActDataSave(next.core);
  EXPECT_TRUE(next.platform.saveRequests.empty());
  EXPECT_NE(test_support::ReadBytes(record), written);
}

// Open and Insert of a FIFO: refused at once with its reason, nothing waits for a writer.
TEST_F(DataCommands, OpenAndInsertOfAFifoSayItIsNoRegularFile) {
  const std::string fifo = rig.folder.Path() + "pipe.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  rig.core.documents.DataFileName = "avant.dat";
  for (const bool insert : {false, true}) {
    rig.platform.errorBoxes.clear();
    rig.platform.openChoices.push_back({fifo});
    EXPECT_FALSE(DispatchCommand(rig.platform, [&] { insert ? ActDataInsert(rig.core) : ActDataOpen(rig.core); }));
    EXPECT_EQ(rig.platform.errorBoxes, std::vector<std::string>{"Le fichier " + fifo + " n'est pas un fichier ordinaire."});
    EXPECT_EQ(rig.core.documents.DataFileName, "avant.dat");
  }
}

// Save As onto what may not be replaced: the error box names the file and says why, and the
// data keep their name and their modified state.
TEST_F(DataCommands, SaveAsOntoAFileThatMayNotBeReplacedSaysWhy) {
  const std::string readOnly = rig.folder.Path() + "kept.dat";
  ASSERT_TRUE(test_support::WriteBytes(readOnly, "kept"));
  fs::permissions(readOnly, fs::perms(0444), fs::perm_options::replace);
  const std::string fifo = rig.folder.Path() + "pipe.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {readOnly, " : le fichier " + readOnly + " est en lecture seule."},
      {fifo, " : " + fifo + " n'est pas un fichier ordinaire."},
  };
  for (const auto& [path, reason] : cases) {
    rig.core.documents.DataFileName = "avant.dat";
    rig.core.documents.DataModified = true;
    rig.platform.errorBoxes.clear();
    rig.platform.saveChoices.push_back(path);
    EXPECT_FALSE(DispatchCommand(rig.platform, [&] { ActDataSaveAs(rig.core); }));
    EXPECT_EQ(rig.platform.errorBoxes, std::vector<std::string>{"Impossible de cr\xE9" "er le fichier " + path + reason});
    EXPECT_EQ(rig.core.documents.DataFileName, "avant.dat");
    EXPECT_TRUE(rig.core.documents.DataModified);
  }
  EXPECT_EQ(test_support::ReadBytes(readOnly), "kept");
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A long read shows the progress window with the share done once it has lasted half a second,
// and hides it, and the wait cursor, at its end; a short one shows no window.
TEST_F(DataCommands, LongReadsShowTheirProgressAndHideIt) {
  rig.ShowChannels({0});
  // Times are in days, so i / 86400.0 puts the points one second apart.
  for (int i = 0; i < 140000; ++i) rig.core.series[0].Add(45000.0 + i / 86400.0, 1.0 + (i % 7), 255);
  const std::string path = rig.folder.Path() + "long.dat";
  WriteDataFile(rig.core, path);
  EXPECT_TRUE(rig.platform.progressShown.empty());  // the clock stood still: under half a second

  // Two readings are then already 600 ms apart, past the half second after which the window
  // appears, however fast the test machine is.
  rig.clock.tickStepMs = 600;  // every reading of the clock is 600 ms later
  ReadDataFile(rig.core, path, true);
  ASSERT_FALSE(rig.platform.progressShown.empty());
  EXPECT_EQ(rig.platform.progressShown.front().first, "Lecture de long.dat...");
  for (std::size_t i = 1; i < rig.platform.progressShown.size(); ++i)
    EXPECT_GE(rig.platform.progressShown[i].second, rig.platform.progressShown[i - 1].second);
  EXPECT_GT(rig.platform.progressShown.back().second, 50);
  EXPECT_LE(rig.platform.progressShown.back().second, 100);
  EXPECT_FALSE(rig.platform.progressVisible);
  EXPECT_FALSE(rig.platform.waitCursor);
  // The chart still held the 140000 points added above, so the read replaced them; appending would
  // give 280000.
  EXPECT_EQ(rig.core.series[0].Count(), 140000u);
}

// --- Test and reset ---

struct PluginCommandCase {
  const char* name;
  bool test;           // RunTest, else ResetHard
  // The plug-in's return value: 1 is reported as OK and 0 as an error, but neither counts as a
  // fault.
  hwl_flag flag;
  bool raise;
  // Goes to ShowMsgPluginTestResult, which mutes the result of a test. The message about a fault
  // still appears, as the test fault case with false shows.
  bool showResults;
  std::vector<std::string> messages;
  int errorBoxes;
};

TEST(PluginCommands, ResultsAndFaults) {
  const std::string testPrefix = "Test interne du plugin \"Scripted\" : ";
  const std::string resetPrefix = "Reset mat\xE9riel du plugin \"Scripted\" : ";
  const std::string closing = "\rUn message va maintenant vous indiquer l'erreur g\xE9n\xE9r\xE9" "e par Windows.";
  const std::vector<PluginCommandCase> cases = {
      {"test ok", true, 1, false, true, {testPrefix + " OK"}, 0},
      {"test flag 0", true, 0, false, true, {testPrefix + " Erreur !"}, 0},
      {"test silent", true, 0, false, false, {}, 0},
      {"test fault", true, 1, true, false, {std::string(kPluginTestFailed) + closing}, 1},
      {"reset ok", false, 1, false, true, {resetPrefix + " OK"}, 0},
      {"reset flag 0", false, 0, false, true, {resetPrefix + " Erreur !"}, 0},
      {"reset fault", false, 1, true, true, {std::string(kPluginResetFailed) + closing}, 1},
  };
  for (const auto& c : cases) {
    EngineRig rig;
    rig.core.settings.ShowMsgPluginTestResult = c.showResults;
    rig.plugin->testFlag = rig.plugin->resetFlag = c.flag;
    rig.plugin->raiseOnTest = rig.plugin->raiseOnReset = c.raise;
    // A fault gives two outputs: the command's own message, then the exception that leaves it and
    // reaches the error box through the dispatcher.
    DispatchCommand(rig.platform, [&] {
      if (c.test) {
        ActCaptureRunTest(rig.core);
      } else {
        ActCaptureDoResetHard(rig.core);
      }
    });
    EXPECT_EQ(rig.platform.messages, c.messages) << c.name;
    EXPECT_EQ(static_cast<int>(rig.platform.errorBoxes.size()), c.errorBoxes) << c.name;
  }
}

TEST(PluginCommands, WithoutAPluginOnlyTheMessage) {
  EngineRig rig;
  // Only the Loaded mark is taken away; the scripted plug-in is still there to count calls, so the
  // zero below proves that neither command reached it.
  rig.core.host.ActivePlugin.Loaded = false;
  // The test command ends by a silent abort, so the dispatch reports false without an error box;
  // the reset command simply returns.
  EXPECT_FALSE(DispatchCommand(rig.platform, [&] { ActCaptureRunTest(rig.core); }));
  EXPECT_TRUE(DispatchCommand(rig.platform, [&] { ActCaptureDoResetHard(rig.core); }));
  const std::string none = "Aucun plugin n'est actuellement charg\xE9.";
  EXPECT_EQ(rig.platform.messages, (std::vector<std::string>{none, none}));
  EXPECT_EQ(rig.plugin->tests + rig.plugin->resets, 0);
  EXPECT_TRUE(rig.platform.errorBoxes.empty());
}

TEST(PluginCommands, ResetRunsBetweenTwoTicksOfACapture) {
  EngineRig rig;
  // Called by the rig with the tick's number while ActCaptureStart is still running. The stop at
  // tick 3 is what lets that call return.
  rig.atDispatch = [&](int tick) {
    if (tick == 2) ActCaptureDoResetHard(rig.core);
    if (tick == 3) ActCaptureStop(rig.core);
  };
  std::vector<int> resetsAtRead;
  // Notes at each read how many resets have happened, which gives the order of the two calls: 0 at
  // the first read, 1 at the second.
  rig.plugin->onRead = [&](int) { resetsAtRead.push_back(rig.plugin->resets); };
  ActCaptureStart(rig.core);
  EXPECT_EQ(rig.plugin->resets, 1);
  // Tick 1 read before the reset, tick 2 after it: it ran from tick 2's dispatch.
  ASSERT_GE(resetsAtRead.size(), 2u);
  EXPECT_EQ(resetsAtRead[0], 0);
  EXPECT_EQ(resetsAtRead[1], 1);
}

// --- Closing ---

struct CloseCase {
  const char* name;
  bool capture, config, data;
  Answer configAnswer, dataAnswer;
  bool closes;
  int configQuestions, dataQuestions;
};

TEST(CloseRules, Matrix) {
  using A = Answer;
  const std::vector<CloseCase> cases = {
      {"nothing modified", false, false, false, A::Yes, A::Yes, true, 0, 0},
      {"capture refuses", true, true, true, A::Yes, A::Yes, false, 0, 0},
      {"config cancel asks nothing more", false, true, true, A::Cancel, A::Yes, false, 1, 0},
      {"config no, data no", false, true, true, A::No, A::No, true, 1, 1},
      {"config yes, data cancel", false, true, true, A::Yes, A::Cancel, false, 1, 1},
      {"data yes, save dialog cancelled keeps the window", false, false, true, A::Yes, A::Yes, false, 0, 1},
      {"data no", false, false, true, A::Yes, A::No, true, 0, 1},
  };
  for (const auto& c : cases) {
    EngineRig rig;
    rig.core.capture.CaptureRunning = c.capture;
    rig.core.documents.ConfigModified = c.config;
    rig.core.documents.DataModified = c.data;
    rig.platform.defaultAnswer = c.dataAnswer;
    int configQuestions = 0;
    const bool closes = QueryClose(rig.core, [&] {
      ++configQuestions;
      return c.configAnswer != Answer::Cancel;
    });
    EXPECT_EQ(closes, c.closes) << c.name;
    EXPECT_EQ(configQuestions, c.configQuestions) << c.name;
    EXPECT_EQ(static_cast<int>(rig.platform.questions.size()), c.dataQuestions) << c.name;
    if (c.capture) {
      EXPECT_EQ(rig.platform.messages, std::vector<std::string>{"Acquisition en cours !"});
    }
  }
}

// "Oui" to the data question goes through the save dialog: a name saves the data and the window
// closes; leaving the dialog without a name keeps both the window and the unsaved data.
TEST(CloseRules, YesClosesOnlyOnceTheDataAreSaved) {
  EngineRig rig;
  rig.core.documents.DataModified = true;
  rig.core.documents.DataFileName = "nouveau.dat";  // no such file: Save asks for a name
  rig.platform.answers = {Answer::Yes, Answer::Yes};
  rig.platform.saveChoices.push_back(std::nullopt);
  EXPECT_FALSE(QueryClose(rig.core, nullptr));
  EXPECT_TRUE(rig.core.documents.DataModified);
  EXPECT_EQ(rig.platform.saveRequests.size(), 1u);

  const std::string chosen = rig.folder.Path() + "garde.dat";
  rig.platform.saveChoices.push_back(chosen);
  EXPECT_TRUE(QueryClose(rig.core, nullptr));
  EXPECT_FALSE(rig.core.documents.DataModified);
  EXPECT_TRUE(std::ifstream(chosen).good());
}

TEST(CloseRules, TheDataQuestionText) {
  EngineRig rig;
  rig.core.documents.DataModified = true;
  rig.platform.defaultAnswer = Answer::No;
  EXPECT_TRUE(QueryClose(rig.core, nullptr));
  EXPECT_EQ(rig.platform.questions, std::vector<std::string>{kSaveDataQuestion});
}

// --- Dispatch ---

TEST(Dispatch, ErrorsGoToTheErrorBoxAndSilentAbortsEndQuietly) {
  test_support::FakePlatform platform;
  EXPECT_TRUE(DispatchCommand(platform, [] {}));
  EXPECT_FALSE(DispatchCommand(platform, [] { throw Error("Impossible d'\xE9" "crire"); }));
  // Both failures return false; only the Error leaves a text, so exactly one box is expected
  // below.
  EXPECT_FALSE(DispatchCommand(platform, [] { throw SilentAbort(); }));
  EXPECT_EQ(platform.errorBoxes, std::vector<std::string>{"Impossible d'\xE9" "crire"});
  EXPECT_TRUE(platform.messages.empty());
}

}  // namespace
}  // namespace velnoris
