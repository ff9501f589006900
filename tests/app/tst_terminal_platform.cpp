// The terminal platform of the headless program: texts on the streams, questions, the stop
// events (signals, deadline) and the status-line cadence.
#include <signal.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "app/terminal_platform.h"
#include "tests/support/fake_clock.h"

namespace velnoris {
namespace {

using test_support::FakeClock;

// A stream in memory whose content the test reads back.
class Capture {
 public:
  Capture() : file_(std::tmpfile()) {}
  ~Capture() { std::fclose(file_); }
  std::FILE* File() { return file_; }
  // Reads back everything written since the file was created. The flush pushes out what the
  // platform still has buffered in the same stream, and reading to the end leaves the position
  // there, so later writes append and a test can call this repeatedly.
  std::string Text() {
    std::fflush(file_);
    std::string text;
    std::rewind(file_);
    for (int ch = std::fgetc(file_); ch != EOF; ch = std::fgetc(file_)) text += static_cast<char>(ch);
    return text;
  }

 private:
  std::FILE* file_;
};

class Terminal : public ::testing::Test {
 protected:
  // The streams and the clock are declared before the platform because it is constructed from
  // them; members are destroyed in reverse order, so the platform goes first.
  Capture out, err;
  FakeClock clock{45000.0, 5000};
  TerminalPlatform platform{out.File(), err.File(), clock};
  int stops = 0;
  void SetUp() override { platform.SetStopHandler([this] { ++stops; }); }
};

TEST_F(Terminal, MessagesGoToStderrInUtf8WithUnixLineEnds) {
  // The byte E9 has to come out as the UTF-8 pair C3 A9, and a lone carriage return as a line
  // feed.
  platform.ShowMessage("Le plugin specifi\xE9 n'existe pas :\r/opt/x.hwl");
  // The literal is split because a hex escape takes as many hex digits as follow, and the "e" of
  // "er" would be one of them.
  platform.ShowErrorBox("Impossible de cr\xE9" "er le fichier a.dat");
  // A carriage return and line feed together give one line end, not two.
  platform.ShowMessage("un\r\ndeux");
  EXPECT_EQ(err.Text(),
            "Le plugin specifi\xC3\xA9 n'existe pas :\n/opt/x.hwl\n"
            "Erreur : Impossible de cr\xC3\xA9" "er le fichier a.dat\n"
            "un\ndeux\n");
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(platform.ErrorBoxCount(), 1);
}

TEST_F(Terminal, QuestionsAreAnsweredNoAndChoicesCancelled) {
  EXPECT_EQ(platform.AskYesNoCancel("Voulez-vous sauvegarder les modifications ?"), Answer::No);
  EXPECT_NE(err.Text().find("Voulez-vous sauvegarder les modifications ? -> Non"), std::string::npos);
  EXPECT_TRUE(platform.ChooseOpenFiles({}).empty());
  EXPECT_FALSE(platform.ChooseSaveFile({}).has_value());
}

TEST_F(Terminal, StatusLineShowsTheSixPanelsInBrackets) {
  // The panels are set in a different order from the one they are shown in: Ports is set last but
  // appears third, so the layout can't depend on the order of the calls.
  platform.StatusPanelChanged(StatusPanel::RunIndicator, " >");
  platform.StatusPanelChanged(StatusPanel::Plugin, "_Simulation");
  platform.StatusPanelChanged(StatusPanel::Alarms, "Alarmes : 3 (0)");
  platform.StatusPanelChanged(StatusPanel::Record, "Enr. - 12");
  platform.StatusPanelChanged(StatusPanel::CaptureState, "Acquisition en cours (Stop = F10)...");
  platform.StatusPanelChanged(StatusPanel::Ports, "LPT1,COM\xE9");
  // The value 6 lies just past the six panels and must leave the line unchanged.
  platform.StatusPanelChanged(static_cast<StatusPanel>(6), "ignored");
  EXPECT_EQ(platform.StatusLine(),
            "[ >] [_Simulation] [LPT1,COM\xC3\xA9] [Alarmes : 3 (0)] [Enr. - 12] "
            "[Acquisition en cours (Stop = F10)...]");
}

TEST_F(Terminal, StatusLinesComeOncePerSecond) {
  platform.StartStatusLines();
  clock.AdvanceMs(999);
  platform.ProcessEvents();
  EXPECT_EQ(out.Text(), "");
  // This completes 1000 ms, so the line is due; the second ProcessEvents finds no time passed and
  // adds nothing.
  clock.AdvanceMs(1);
  platform.ProcessEvents();
  platform.ProcessEvents();
  EXPECT_EQ(out.Text(), "[] [] [] [] [] []\n");
  clock.AdvanceMs(3500);  // a stall: one line, then the cadence restarts
  platform.ProcessEvents();
  platform.ProcessEvents();
  // The next line is due 1000 ms after the late one. On the old grid of whole seconds it would
  // have been due at 5000 ms, and this step from 4500 to 5499 ms would have printed a third line.
  clock.AdvanceMs(999);
  platform.ProcessEvents();
  EXPECT_EQ(out.Text(), std::string("[] [] [] [] [] []\n") + "[] [] [] [] [] []\n");
  platform.StopStatusLines();
  clock.AdvanceMs(5000);
  platform.ProcessEvents();
  EXPECT_EQ(out.Text().size(), 2 * std::string("[] [] [] [] [] []\n").size());
}

TEST_F(Terminal, DeadlineRunsTheStopHandlerOnce) {
  // The deadline is an absolute tick value, not a duration, and reaching it exactly is enough to
  // fire.
  platform.SetStopDeadline(clock.PeekTickMs() + 100);
  platform.ProcessEvents();
  EXPECT_EQ(stops, 0);
  clock.AdvanceMs(100);
  platform.ProcessEvents();
  platform.ProcessEvents();
  EXPECT_EQ(stops, 1);
}

TEST_F(Terminal, WaitEndsAtAPassedDeadlineInsteadOfItsLongestTime) {
  platform.SetStopDeadline(clock.PeekTickMs());
  // No ProcessEvents follows, so the wait itself has to run the stop handler.
  platform.WaitForEvents(600000);  // would block ten minutes if the deadline were not heeded
  EXPECT_EQ(stops, 1);
}

TEST_F(Terminal, SignalsBecomeStopEvents) {
  // Must come before the raises: without a handler the default action of SIGINT and SIGTERM ends
  // the test process.
  platform.CatchStopSignals();
  ASSERT_EQ(::raise(SIGINT), 0);
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_EQ(stops, 0);  // nothing runs inside the signal handler
  platform.ProcessEvents();
  // Two signals raised before one ProcessEvents count as two stop events; they are not merged.
  EXPECT_EQ(stops, 2);
  ASSERT_EQ(::raise(SIGINT), 0);
  platform.WaitForEvents(600000);  // a pending signal ends the wait at once
  EXPECT_EQ(stops, 3);
}

TEST_F(Terminal, CaptureStartIsSeenInTheActionStates) {
  EXPECT_FALSE(platform.CaptureStarted());
  platform.ActionStatesChanged(false);
  EXPECT_FALSE(platform.CaptureStarted());
  platform.ActionStatesChanged(true);
  // The started state latches: a later false doesn't take it back.
  platform.ActionStatesChanged(false);
  EXPECT_TRUE(platform.CaptureStarted());
}

}  // namespace
}  // namespace velnoris
