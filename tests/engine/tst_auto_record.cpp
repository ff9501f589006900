// Automatic recording: the record window opened by alarm changes, when it is written, what the
// file holds, the record file names of the day, and what happens when a record cannot be written.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/paths.h"
#include "engine/alarm_detection.h"
#include "engine/auto_record.h"
#include "engine/capture_loop.h"
#include "files/data_file.h"
#include "engine/window_caption.h"
#include "tests/engine/support/engine_rig.h"
#include "tests/support/small_file_system.h"

namespace velnoris {
namespace {

using test_support::EngineRig;

// The values of one channel's data lines, in file order.
std::vector<double> ChannelValues(const std::string& path, int channel) {
  std::ifstream in(path, std::ios::binary);
  std::vector<double> values;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    DataLine data;
    if (ParseDataLine(line, '.', data) && data.channel == channel) values.push_back(data.value);
  }
  return values;
}

std::vector<double> Range(int first, int last) {
  std::vector<double> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

void Touch(const std::string& path) { std::ofstream(path).put('x'); }

class AutoRecord : public ::testing::Test {
 protected:
  AutoRecord() {
    rig.core.settings.ChartInsertMarkerOnStartCapture = false;
    rig.ShowChannels({0});
    // Channel 0 reads the tick number; the test picks the limits.
    rig.plugin->onRead = [this](int read) { rig.plugin->analog[0] = read; };
  }
  void SetWindow(int a, int b, int c) {
    rig.core.settings.ChartMaxPoints = a;
    rig.core.settings.ChartMaxPointsBeforeFirstAlarm = b;
    rig.core.settings.ChartMaxPointsAfterLastAlarm = c;
  }
  // Channel 0 enters alarm at tick t and stays in it.
  void AlarmFromTick(int t) {
    rig.core.channels.Inputs[0].MinLimit = 0.0;
    rig.core.channels.Inputs[0].MaxLimit = t - 0.5;
  }
  // Runs the capture until the wait of tick n, calling atWait(tick) in every wait.
  void RunTicks(int n, std::function<void(int)> atWait = nullptr) {
    rig.atWait = [this, n, atWait](int tick) {
      if (atWait) atWait(tick);
      if (tick == n) ActCaptureStop(rig.core);
    };
    ActCaptureStart(rig.core);
  }
  std::string Record(const std::string& name) const { return rig.folder.Path() + name; }
  EngineRig rig;
};

TEST_F(AutoRecord, DefaultWindowIsWrittenEightyTicksAfterTheChange) {
  AlarmFromTick(31);
  std::vector<int> filesAtWait;
  RunTicks(111, [&](int) { filesAtWait.push_back(static_cast<int>(rig.RecordFiles().size())); });
  ASSERT_EQ(rig.RecordFiles(), std::vector<std::string>{"05_03_2024_0001.dat"});
  EXPECT_EQ(filesAtWait[109], 0);  // tick 110
  EXPECT_EQ(filesAtWait[110], 1);  // tick 111 = T + 80
  // 20 points before T, the point of T, 80 after: a + 1 in all.
  EXPECT_EQ(ChannelValues(Record("05_03_2024_0001.dat"), 0), Range(11, 111));
  EXPECT_EQ(rig.core.capture.AutoRecordToDisk.Active, 0);
  EXPECT_EQ(rig.core.capture.AutoRecordToDisk.FileName, Record("05_03_2024_0001.dat"));
  EXPECT_EQ(rig.core.documents.DataFileName, Record("05_03_2024_0001.dat"));
  EXPECT_FALSE(rig.core.documents.DataModified);
  EXPECT_EQ(rig.platform.windowCaption, "Acquisition de donn\xE9" "es A / D - 05_03_2024_0001.dat");
  EXPECT_EQ(rig.core.statusPanels[4], "");
}

TEST_F(AutoRecord, WindowShorterThanItsMarginsIsWrittenAtEveryTick) {
  // b + c >= a: the condition holds with Count at 0, with or without a change.
  SetWindow(10, 6, 6);
  rig.core.channels.Inputs[0].MinLimit = -1.0;
  rig.core.channels.Inputs[0].MaxLimit = 1e9;
  std::vector<int> files;
  RunTicks(4, [&](int) { files.push_back(static_cast<int>(rig.RecordFiles().size())); });
  EXPECT_EQ(files, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ChannelValues(Record("05_03_2024_0003.dat"), 0), Range(1, 3));
}

TEST_F(AutoRecord, NegativeRemainderWritesTheWindowAtTheTickThatOpensIt) {
  SetWindow(10, 8, 8);
  AlarmFromTick(3);
  std::vector<int> activeAtWait;
  RunTicks(3, [&](int) { activeAtWait.push_back(rig.core.capture.AutoRecordToDisk.Active); });
  EXPECT_EQ(activeAtWait, (std::vector<int>{0, 0, 0}));  // opened and closed within tick 3
  EXPECT_EQ(ChannelValues(Record("05_03_2024_0003.dat"), 0), Range(1, 3));
}

TEST_F(AutoRecord, ChangesInsideAnOpenWindowNeitherRestartNorLengthenIt) {
  SetWindow(10, 2, 3);  // written at T + 5
  rig.core.channels.Inputs[0].MinLimit = 0.0;
  rig.core.channels.Inputs[0].MaxLimit = 1e9;
  // Alarm at ticks 4 to 8, nominal again at 9: changes at T = 4 and at 9 = T + 5.
  rig.plugin->onRead = [this](int read) { rig.plugin->analog[0] = read >= 4 && read <= 8 ? -1.0 : read; };
  RunTicks(12);
  ASSERT_EQ(rig.RecordFiles(), std::vector<std::string>{"05_03_2024_0001.dat"});
  EXPECT_EQ(ChannelValues(Record("05_03_2024_0001.dat"), 0).size(), 9u);  // ticks 1 to 9
  // The change at the writing tick opened no new window.
  EXPECT_EQ(rig.core.capture.AutoRecordToDisk.Active, 0);
}

TEST_F(AutoRecord, StopWithAnOpenWindowWritesItAtOnce) {
  AlarmFromTick(3);
  rig.atDispatch = [this](int tick) {
    if (tick == 6) ActCaptureStop(rig.core);
  };
  ActCaptureStart(rig.core);
  ASSERT_EQ(rig.RecordFiles(), std::vector<std::string>{"05_03_2024_0001.dat"});
  EXPECT_EQ(ChannelValues(Record("05_03_2024_0001.dat"), 0), Range(1, 5));
  EXPECT_EQ(rig.core.capture.AutoRecordToDisk.Active, 0);
  EXPECT_FALSE(rig.core.documents.DataModified);
}

// Stop pressed at the dispatch of a tick lets that tick's alarm step run: a change there opens a
// window after the Stop command has written the last one. It is written when the loop ends, so
// the samples of that change are not dropped by the next start.
TEST_F(AutoRecord, WindowOpenedByTheStoppingTickIsWrittenWhenTheLoopEnds) {
  struct Case {
    const char* name;
    int alarmFrom, alarmTo;  // channel 0 in alarm at these ticks
    std::vector<std::vector<double>> files;
  };
  const std::vector<Case> cases = {
      // Alarm from tick 3, Stop at tick 3: no window was open when Stop ran.
      {"first change in the stopping tick", 3, 99, {{1, 2, -1}}},
      // Alarm at tick 2, back to nominal at 3: Stop writes ticks 1-2, the loop's end ticks 1-3.
      {"open window, another change", 2, 2, {{1, -1}, {1, -1, 3}}},
  };
  for (const Case& c : cases) {
    EngineRig r;
    r.core.settings.ChartInsertMarkerOnStartCapture = false;
    r.ShowChannels({0});
    r.core.channels.Inputs[0].MinLimit = 0.0;
    r.core.channels.Inputs[0].MaxLimit = 1e9;
    r.plugin->onRead = [&](int read) {
      r.plugin->analog[0] = read >= c.alarmFrom && read <= c.alarmTo ? -1.0 : read;
    };
    r.atDispatch = [&](int tick) {
      if (tick == 3) ActCaptureStop(r.core);
    };
    ActCaptureStart(r.core);
    const auto files = r.RecordFiles();
    ASSERT_EQ(files.size(), c.files.size()) << c.name;
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(ChannelValues(r.folder.Path() + files[i], 0), c.files[i]) << c.name << " " << files[i];
    }
    EXPECT_EQ(r.core.capture.AutoRecordToDisk.Active, 0) << c.name;
    EXPECT_EQ(r.core.statusPanels[4], "") << c.name;
    EXPECT_FALSE(r.core.documents.DataModified) << c.name;
    EXPECT_EQ(r.core.documents.DataFileName, r.folder.Path() + files.back()) << c.name;
  }
}

TEST_F(AutoRecord, NamesFillGapsFirst) {
  Touch(Record("05_03_2024_0001.dat"));
  Touch(Record("05_03_2024_0003.dat"));
  Touch(Record("04_03_2024_0002.dat"));  // yesterday's files do not count
  EXPECT_EQ(NextRecordFileName(rig.core.clock, rig.core.paths, rig.core.recordWriter), Record("05_03_2024_0002.dat"));
  rig.core.capture.AutoRecordToDisk.Active = 1;
  WriteAutoRecord(rig.core);
  EXPECT_EQ(rig.core.capture.AutoRecordToDisk.FileName, Record("05_03_2024_0002.dat"));
  EXPECT_EQ(NextRecordFileName(rig.core.clock, rig.core.paths, rig.core.recordWriter), Record("05_03_2024_0004.dat"));
  std::filesystem::remove(Record("05_03_2024_0001.dat"));
  EXPECT_EQ(NextRecordFileName(rig.core.clock, rig.core.paths, rig.core.recordWriter), Record("05_03_2024_0001.dat"));
}

TEST_F(AutoRecord, ACaptureAcrossMidnightTakesTheNewDate) {
  SetWindow(4, 1, 1);  // written at T + 2
  AlarmFromTick(1);
  Touch(Record("05_03_2024_0001.dat"));
  Touch(Record("05_03_2024_0002.dat"));
  // Ticks every 101 ms from 23:59:59.850: tick 3 falls at 00:00:00.052 of 6 March.
  rig.clock.SetNowDays(45357.0 - 0.150 / 86400.0);
  RunTicks(3);
  EXPECT_TRUE(FileExists(Record("06_03_2024_0001.dat")));
  EXPECT_EQ(rig.RecordFiles().size(), 3u);
}

TEST_F(AutoRecord, AllNamesOfTheDayTakenFailsClearlyAndKeepsTheWindowOpen) {
  for (int i = 1; i <= 9999; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "05_03_2024_%.4d.dat", i);
    std::ofstream(Record(name)).flush();
  }
  EXPECT_EQ(NextRecordFileName(rig.core.clock, rig.core.paths, rig.core.recordWriter), "");
  rig.core.capture.AutoRecordToDisk.Active = 1;
  rig.core.capture.AutoRecordToDisk.Count = 7;
  rig.core.documents.DataFileName = "essai.dat";
  const std::string expected = "Aucun nom de fichier d'enregistrement libre dans " + rig.folder.Path() +
                               " pour le 05/03/2024.";
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      WriteAutoRecord(rig.core);
      ADD_FAILURE() << "the write succeeded";
    } catch (const Error& e) {
      EXPECT_EQ(e.Text(), expected);
    }
    EXPECT_EQ(rig.core.capture.AutoRecordToDisk.Active, 1);
    EXPECT_EQ(rig.core.capture.AutoRecordToDisk.Count, 7);
    EXPECT_EQ(rig.core.documents.DataFileName, "essai.dat");
  }
}

TEST_F(AutoRecord, UncreatableFileKeepsTheWindowOpen) {
  rig.core.paths.RecordsDir = rig.folder.Path() + "missing/";
  rig.core.capture.AutoRecordToDisk.Active = 1;
  rig.core.documents.DataFileName = "essai.dat";
  rig.core.documents.DataModified = true;
  EXPECT_THROW(WriteAutoRecord(rig.core), Error);
  EXPECT_EQ(rig.core.capture.AutoRecordToDisk.Active, 1);
  EXPECT_EQ(rig.core.documents.DataFileName, "essai.dat");
  EXPECT_TRUE(rig.core.documents.DataModified);
}

// A record that the tick could open but the writer thread could not write (the disk is full):
// the error names the file and the reason, no part of a file is left, and the data file shown
// before comes back, its title too, with the data marked modified so that closing asks to
// save them. With two records on their way, both failing, the name given back is still the
// file shown before the first: never that of a record that does not exist.
TEST_F(AutoRecord, ARecordThatFailsOnTheWriterThreadGivesTheDataBack) {
  test_support::SmallFileSystem full(test_support::SmallFileSystem::Kind::Full);
  ASSERT_TRUE(full.Mounted()) << full.Error();
  rig.core.paths.RecordsDir = full.Path();
  for (int records : {1, 2}) {
    SCOPED_TRACE(std::to_string(records) + " record(s)");
    rig.core.documents.DataFileName = rig.folder.Path() + "essai.dat";
    UpdateWindowCaption(rig.core.windowCaption, rig.core.platform, rig.core.documents.DataFileName);
    rig.core.documents.DataModified = false;
    std::vector<std::string> names;
    for (int i = 0; i < records; ++i) {
      rig.core.capture.AutoRecordToDisk.Active = 1;
      WriteAutoRecord(rig.core);  // the file opens: the failure comes from the writer thread
      names.push_back(rig.core.documents.DataFileName);
      EXPECT_FALSE(rig.core.documents.DataModified);
    }
    try {
      FinishRecordWrites(rig.core);
      ADD_FAILURE() << "no error raised";
    } catch (const Error& e) {
      EXPECT_EQ(e.Text(), "Impossible de cr\xE9" "er le fichier " + names.front() + " : le disque est plein.");
    }
    EXPECT_EQ(rig.core.documents.DataFileName, rig.folder.Path() + "essai.dat");
    EXPECT_EQ(rig.platform.windowCaption, "Acquisition de donn\xE9" "es A / D - essai.dat");
    EXPECT_TRUE(rig.core.documents.DataModified);
    EXPECT_TRUE(full.Entries().empty());
  }
}

TEST_F(AutoRecord, CheckWritesWhenTheWindowHoldsItsPoints) {
  struct Case {
    int a, b, c, count;
    bool writes;
  };
  const std::vector<Case> cases = {{100, 10, 10, 79, false}, {100, 10, 10, 80, true},
                                   {100, 10, 10, 0, false},  {0, 0, 0, 0, true},
                                   {-5, 0, 0, 0, true},      {2147483647, 2147483647, 2147483647, 0, true}};
  for (const Case& c : cases) {
    EngineRig r;
    r.core.settings.ChartMaxPoints = c.a;
    r.core.settings.ChartMaxPointsBeforeFirstAlarm = c.b;
    r.core.settings.ChartMaxPointsAfterLastAlarm = c.c;
    r.core.capture.AutoRecordToDisk.Active = 1;
    r.core.capture.AutoRecordToDisk.Count = c.count;
    CheckAutoRecord(r.core);
    EXPECT_EQ(r.RecordFiles().size(), c.writes ? 1u : 0u) << c.a << " " << c.b << " " << c.c << " " << c.count;
  }
}

// The record window opened by the alarm step's changes, one tick at a time: the alarm step, then
// the record step, as a capture tick runs them.
class RecordWindow : public ::testing::Test {
 protected:
  RecordWindow() : rig(64, 64) {}
  TInput& Input(int c) { return rig.core.channels.Inputs[static_cast<std::size_t>(c)]; }
  void Enable(int c) {
    Input(c).InputEnabled = 1;
    Input(c).StartAlarmEnabled = 1;
  }
  CaptureState& Model() { return rig.core.capture; }
  void AlarmAndRecordSteps() {
    EvaluateAlarms(rig.core);
    StepRecordWindow(rig.core.statusPanels, rig.core.capture);
  }
  EngineRig rig;
};

TEST_F(RecordWindow, ChangesOpenAWindowAndTheCountAdvancesBeforeTheInputs) {
  Enable(0);
  auto& record = Model().AutoRecordToDisk;
  Input(0).ActualValue = 3.0;
  AlarmAndRecordSteps();  // tick T: opens the window, Count still 0
  EXPECT_EQ(record.Active, 1);
  EXPECT_EQ(record.Count, 0);
  EXPECT_EQ(rig.core.statusPanels[4], "Enr. - 0");
  Input(0).ActualValue = 0.0;  // back to nominal: a change, but the window goes on
  AlarmAndRecordSteps();
  EXPECT_EQ(record.Count, 1);
  EXPECT_EQ(Model().AlarmChanges, 1);
  AlarmAndRecordSteps();
  EXPECT_EQ(record.Count, 2);
  EXPECT_EQ(rig.core.statusPanels[4], "Enr. - 2");
}

TEST_F(RecordWindow, ReturnToNominalOpensAWindowToo) {
  Enable(0);
  Input(0).InAlarm = 1;
  Input(0).ActualValue = 0.0;
  AlarmAndRecordSteps();
  EXPECT_EQ(Input(0).InAlarm, 0);
  EXPECT_EQ(Model().AlarmTotal, 0);
  EXPECT_EQ(Model().AlarmChanges, 1);
  EXPECT_EQ(Model().AutoRecordToDisk.Active, 1);
}

TEST_F(AutoRecord, PanelShowsTheCountWhileTheWindowIsOpen) {
  auto& record = rig.core.capture.AutoRecordToDisk;
  record.Active = 1;
  record.Count = 12;
  UpdateRecordPanel(rig.core.statusPanels, rig.core.capture);
  EXPECT_EQ(rig.core.statusPanels[4], "Enr. - 12");
  record.Active = 0;
  UpdateRecordPanel(rig.core.statusPanels, rig.core.capture);
  EXPECT_EQ(rig.core.statusPanels[4], "");
}

}  // namespace
}  // namespace velnoris
