// The real program with its window, on an X display of the test's own (Xvfb): it opens the
// window with the simulation plug-in, a second start hands over to it and ends at once, and a
// stop signal closes it through its closing step (placements, then the settings), whatever
// window is up and however the capture ended.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "tests/support/temp_folder.h"

// Starts the built program as real processes and judges it from outside, by exit codes, log files,
// the runtime folder and the settings file. Xvfb provides the display, Spawn starts a child with a
// chosen environment, and WaitFor collects its exit code within a time limit. The steps build on
// each other: the second start needs the first one's socket, and the settings are read only once
// the first process has ended.
extern char** environ;

namespace velnoris {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::string& outFile = "/dev/null", const std::string& folder = "") {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("XDG_RUNTIME_DIR=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> argv, envp;
  std::vector<std::string> argStore = args;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit status within `limit`, or -1 (the process is then killed).
int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // Death by a signal gives 128 plus its number, as in a shell: an unhandled SIGTERM (15) gives
    // 143, not 0.
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(20ms);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

using test_support::ReadBytes;

// An X server of its own on a free display number, gone with the test. The server picks the
// number itself (-displayfd) and writes it once it accepts connections: a number chosen here
// could be taken at the same moment by another test's server, which then served both tests
// and was gone with the first.
//
// -noreset: by default the server resets itself each time its last client leaves, and a client
// that connects during the reset is turned away (ECONNRESET or EAGAIN, "could not connect to
// display"). A test's clients come and go one after the other (xdotool, the program, a second
// start), so any of them could land in that window; the longer the reset takes on a loaded
// machine, the likelier.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "1024x768x24",
                                     "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    char c = 0;
    // Ends at the newline after the number, at end of file when the server could not start, or
    // after 10 s without a word from it.
    pollfd ready = {fds[0], POLLIN, 0};
    while (pid > 0 && number.size() < 8 && ::poll(&ready, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 &&
           c != '\n')
      number.push_back(c);
    ::close(fds[0]);
    if (pid > 0 && !number.empty()) {
      pid_ = pid;
      display_ = ":" + number;
    } else if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      WaitFor(pid_, 10000ms);  // killed past that: gone either way before the next starts
    }
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The display takes each client however close behind the one before: the test's clients (the
// program, xdotool, a second start) come one after the other, and one turned away fails the case.
TEST(WindowProgram, ItsDisplayTakesClientsOneRightAfterAnother) {
  Xvfb x;
  ASSERT_FALSE(x.Display().empty()) << "Xvfb could not start";
  int refused = 0;
  for (int i = 0; i < 300; ++i) {
    xcb_connection_t* connection = xcb_connect(x.Display().c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) ++refused;
    xcb_disconnect(connection);
  }
  EXPECT_EQ(refused, 0) << "of 300 clients, each started as the one before left";
}

// Runs xdotool on the display; its exit status.
int XDoTool(const std::string& display, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = Spawn(all, {"DISPLAY=" + display});
  return pid > 0 ? WaitFor(pid, 10000ms) : -1;
}

// The main window's X id, once it is mapped (within about five seconds).
std::string MainWindowId(const std::string& display, const std::string& folder) {
  const std::string out = folder + "xdotool.out";
  for (int i = 0; i < 50; ++i) {
    const pid_t pid = Spawn({"xdotool", "search", "--onlyvisible", "--name", "Acquisition"},
                            {"DISPLAY=" + display}, out);
    if (pid > 0 && WaitFor(pid, 5000ms) == 0) {
      const std::string id = ReadBytes(out);
      if (!id.empty()) return id.substr(0, id.find('\n'));
    }
    std::this_thread::sleep_for(100ms);
  }
  return {};
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The program, its helper and the simulation plug-in copied into `folder`, under `settings`;
// gives the private runtime folder the program's single-instance socket goes in.
std::string CopyProgramWithSimulation(const test_support::TempFolder& folder, const std::string& settings) {
  for (const char* name : {"velnoris", "velnoris-hwl-host", "_Simulation.hwl"}) {
    fs::copy_file(std::string(VELNORIS_BIN_DIR "/") + name, folder.Path() + name);
  }
  std::ofstream(folder.Path() + "velnoris.ini", std::ios::binary) << settings;
  const std::string runtime = folder.Path() + "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  return runtime;
}

const char kSimulationSettings[] = "[HWInterface]\r\nPluginFileName=_Simulation.hwl\r\n";

TEST(WindowProgram, OpensHandsOverAndClosesThroughItsClosingStep) {
  Xvfb x;
  ASSERT_FALSE(x.Display().empty()) << "Xvfb could not start";
  test_support::TempFolder folder;
  const std::string runtime = CopyProgramWithSimulation(folder, kSimulationSettings);
  const std::string settings = folder.Path() + "velnoris.ini";
  const std::vector<std::string> env = {"DISPLAY=" + x.Display(), "XDG_RUNTIME_DIR=" + runtime};

  const std::string log = folder.Path() + "first.log";
  const pid_t first = Spawn({folder.Path() + "velnoris"}, env, log);
  ASSERT_GT(first, 0);
  // The window exists once the single-instance socket listens; a second start then hands over.
  bool listening = false;
  for (int i = 0; i < 1000 && !listening; ++i) {
    for (const auto& e : fs::directory_iterator(runtime)) listening |= e.path().filename().string().rfind("velnoris-", 0) == 0;
    if (!listening) std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(listening) << ReadBytes(log);
  std::this_thread::sleep_for(500ms);  // the plug-in scan and activation
  const pid_t second = Spawn({folder.Path() + "velnoris"}, env, folder.Path() + "second.log");
  EXPECT_EQ(WaitFor(second, 20000ms), 0);
  EXPECT_EQ(ReadBytes(folder.Path() + "second.log").find("velnoris"), std::string::npos);
  EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), 0) << "the first instance ended";

  ::kill(first, SIGTERM);
  EXPECT_EQ(WaitFor(first, 20000ms), 0) << ReadBytes(log);
  const std::string written = ReadBytes(settings);
  EXPECT_NE(written.find("[FormsSizeAndPos]"), std::string::npos) << written;
  EXPECT_NE(written.find("fmMain_Width=628"), std::string::npos) << written;
  EXPECT_NE(written.find("PluginFileName=" + folder.Path() + "_Simulation.hwl"), std::string::npos) << written;
}

// --config in the window does what "Ouvrir fichier de configuration..." does: a capture started
// with F9 records exactly the inputs the file enables, under its captions.
TEST(WindowProgram, TheCommandLinesConfigurationIsOpened) {
  Xvfb x;
  ASSERT_FALSE(x.Display().empty()) << "Xvfb could not start";
  test_support::TempFolder folder;
  // A record at the end of every tick.
  const std::string runtime = CopyProgramWithSimulation(
      folder, "[HWInterface]\r\nPluginFileName=_Simulation.hwl\r\n[Capture]\r\nCaptureInterval=50\r\n"
              "ChartInsertMarkerOnStartCapture=0\r\n[Chart]\r\nChartMaxPoints=20\r\n"
              "ChartMaxPointsBeforeFirstAlarm=10\r\nChartMaxPointsAfterLastAlarm=10\r\n");
  std::string config = "[HWInterface]\r\nPluginFileName=_Simulation.hwl\r\n";
  for (int n = 0; n < 64; ++n) {
    config += "[AIn_" + std::string(n < 10 ? "00" : "0") + std::to_string(n) + "]\r\nCaption=Mesure " +
              std::to_string(n) + "\r\nInputEnabled=" + (n == 1 || n == 2 ? "1" : "0") + "\r\n";
    config += "[DIn_" + std::string(n < 10 ? "00" : "0") + std::to_string(n) + "]\r\nCaption=Contact " +
              std::to_string(n) + "\r\nInputEnabled=" + (n == 0 ? "1" : "0") + "\r\n";
  }
  std::ofstream(folder.Path() + "trois.hwc", std::ios::binary) << config;
  const std::vector<std::string> env = {"DISPLAY=" + x.Display(), "XDG_RUNTIME_DIR=" + runtime};

  const std::string log = folder.Path() + "program.log";
  const pid_t program = Spawn({folder.Path() + "velnoris", "--config", folder.Path() + "trois.hwc"}, env, log);
  ASSERT_GT(program, 0);
  const std::string window = MainWindowId(x.Display(), folder.Path());
  ASSERT_FALSE(window.empty()) << ReadBytes(log);
  const std::string records = folder.Path() + "Records";
  // F9 once the window has the focus; the first records show the capture runs.
  for (int i = 0; i < 200 && FilesIn(records).size() < 3; ++i) {
    if (i % 10 == 0) XDoTool(x.Display(), {"windowfocus", "--sync", window, "key", "F9"});
    std::this_thread::sleep_for(100ms);
  }
  ::kill(program, SIGTERM);  // stops the capture, then closes without questions
  EXPECT_EQ(WaitFor(program, 20000ms), 0) << ReadBytes(log);

  const auto files = FilesIn(records);
  ASSERT_GE(files.size(), 3u) << ReadBytes(log);
  for (const std::string& file : files) {
    std::string titles;
    std::istringstream in(ReadBytes(file));
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("TITLE_", 0) == 0) titles += line + "\n";
    }
    EXPECT_EQ(titles, "TITLE_  1=Mesure 1\r\nTITLE_  2=Mesure 2\r\nTITLE_ 64=Contact 0\r\n") << file;
  }
}

// A program folder of its own: the program, its helper, the plug-ins named, and its settings.
struct ProgramFolder {
  test_support::TempFolder folder;
  std::string runtime;

  ProgramFolder(const std::vector<std::string>& plugins, const std::string& settings) {
    for (const char* name : {"velnoris", "velnoris-hwl-host"})
      fs::copy_file(std::string(VELNORIS_BIN_DIR "/") + name, folder.Path() + name);
    for (const std::string& plugin : plugins) fs::copy_file(plugin, folder.Path() + fs::path(plugin).filename().string());
    std::ofstream(SettingsFile(), std::ios::binary) << settings;
    fs::create_directory(folder.Path() + "Records");
    runtime = folder.Path() + "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
  }
  std::string Path() const { return folder.Path(); }
  std::string SettingsFile() const { return folder.Path() + "velnoris.ini"; }
  std::string Log() const { return folder.Path() + "program.log"; }
};

// xdotool on the test's display; true when it ended well within `limit` (it is killed after).
bool XdoTool(const Xvfb& x, const std::vector<std::string>& args, std::chrono::milliseconds limit = 10000ms,
             const std::string& outFile = "/dev/null") {
  std::vector<std::string> command = {"xdotool"};
  command.insert(command.end(), args.begin(), args.end());
  const pid_t pid = Spawn(command, {"DISPLAY=" + x.Display()}, outFile);
  return pid > 0 && WaitFor(pid, limit) == 0;
}

// The id of the first window whose title matches `pattern`, once it exists (empty after 10 s).
std::string WaitForWindow(const Xvfb& x, const ProgramFolder& program, const std::string& pattern) {
  const std::string out = program.Path() + "xdotool.out";
  if (!XdoTool(x, {"search", "--sync", "--onlyvisible", "--name", pattern}, 20000ms, out)) return {};
  const std::string ids = ReadBytes(out);
  return ids.substr(0, ids.find('\n'));
}

const std::string kSimulation = VELNORIS_BIN_DIR "/_Simulation.hwl";
const std::string kMainTitle = "^Acquisition de donn";
const std::string kBoxTitle = "^Velnoris$";

// What the stop signal finds when it comes, and how the test brings the program there.
struct StopCase {
  const char* name;
  std::vector<std::string> plugins;
  std::string settings;
  // Mounts (a read-only tmpfs, a read-only program folder) in a mount name space of its own.
  std::string mounts;
  std::function<bool(const Xvfb&, const ProgramFolder&)> reach;
  const char* logged;  // a text the program writes to stderr on its way out, or null
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

std::string WithPlugin(const char* file, const std::string& more = {}) {
  return "[HWInterface]\r\nPluginFileName=" + std::string(file) + "\r\n" + more;
}

// F9 on the main window, then (in the same X event stream, so after the Start command has
// begun) whatever else.
bool StartCapture(const Xvfb& x, const ProgramFolder& program) {
  const std::string window = WaitForWindow(x, program, kMainTitle);
  return !window.empty() && XdoTool(x, {"windowfocus", "--sync", window, "key", "F9"});
}

const StopCase kStopCases[] = {
    {"PluginMessageBoxAtStartUp", {VELNORIS_HOSTILE_PLUGIN_DIR "/MessageInitHard.hwl"},
     WithPlugin("MessageInitHard.hwl"), "",
     [](const Xvfb& x, const ProgramFolder& p) { return !WaitForWindow(x, p, kBoxTitle).empty(); }, nullptr},
    {"InputDialogDuringACapture", {kSimulation}, WithPlugin("_Simulation.hwl"), "",
     [](const Xvfb& x, const ProgramFolder& p) {
       // The legend's first entry, at the top right of the chart of a window of its first size.
       return StartCapture(x, p) && XdoTool(x, {"mousemove", "540", "64", "click", "1"}) &&
              !WaitForWindow(x, p, "^Configuration des entr").empty();
     },
     nullptr},
    {"CaptureEndedByARecordWriteError", {kSimulation},
     WithPlugin("_Simulation.hwl", "[Chart]\r\nChartMaxPoints=0\r\nChartMaxPointsBeforeFirstAlarm=0\r\n"
                                   "ChartMaxPointsAfterLastAlarm=0\r\n"),
     "mount -t tmpfs -o ro tmpfs \"$1Records\"",
     [](const Xvfb& x, const ProgramFolder& p) { return StartCapture(x, p) && !WaitForWindow(x, p, kBoxTitle).empty(); },
     nullptr},
    {"SettingsThatCannotBeWritten", {kSimulation}, WithPlugin("_Simulation.hwl"),
     "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\"",
     [](const Xvfb& x, const ProgramFolder& p) { return !WaitForWindow(x, p, kMainTitle).empty(); },
     "Impossible d'\xC3\xA9" "crire"},
};

class StopSignal : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopSignal, EndsTheProgramThroughItsClosingStepWithoutWaitingForAClick) {
  const StopCase& c = GetParam();
  Xvfb x;
  ASSERT_FALSE(x.Display().empty()) << "Xvfb could not start";
  ProgramFolder program(c.plugins, c.settings);
  const std::vector<std::string> env = {"DISPLAY=" + x.Display(), "XDG_RUNTIME_DIR=" + program.runtime};
  // unshare and sh end in exec: the process signalled below is the program itself.
  const std::string script = (c.mounts.empty() ? std::string() : c.mounts + " && ") + "exec \"$1velnoris\"";
  const pid_t pid = c.mounts.empty() ? Spawn({program.Path() + "velnoris"}, env, program.Log())
                                     : Spawn({"unshare", "--mount", "sh", "-c", script, "sh", program.Path()}, env,
                                             program.Log());
  ASSERT_GT(pid, 0);
  struct KillOnTheWayOut {
    pid_t pid;
    ~KillOnTheWayOut() {
      if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  } killer{pid};
  ASSERT_TRUE(c.reach(x, program)) << ReadBytes(program.Log());
  const std::string before = ReadBytes(program.SettingsFile());

  ::kill(pid, SIGTERM);
  ASSERT_EQ(WaitFor(pid, 20000ms), 0) << ReadBytes(program.Log());
  killer.pid = -1;
  if (c.logged != nullptr) {
    EXPECT_NE(ReadBytes(program.Log()).find(c.logged), std::string::npos) << ReadBytes(program.Log());
    return;
  }
  // The closing step ran: the placements and the settings were written.
  const std::string written = ReadBytes(program.SettingsFile());
  EXPECT_NE(written.find("[FormsSizeAndPos]"), std::string::npos) << before << "\n---\n" << written;
  EXPECT_NE(written.find("fmMain_Width=628"), std::string::npos) << written;
}

INSTANTIATE_TEST_SUITE_P(States, StopSignal, ::testing::ValuesIn(kStopCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Whether a window whose title holds `text` appears on the display within about five seconds.
bool WindowTitled(const std::string& display, const std::string& text) {
  const std::string command = "DISPLAY=" + display + " xdotool search --name '" + text + "' >/dev/null 2>&1";
  for (int i = 0; i < 1000; ++i) {
    if (std::system(command.c_str()) == 0) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// `velnoris FILE...` opens its files; a second start with files, given relative to its own
// folder, hands them to the running window and ends with 0. The recent files, kept at closing,
// show what each opened, newest first.
TEST(WindowProgram, OpensTheFilesOfItsCommandLineAndOfASecondStart) {
  Xvfb x;
  ASSERT_FALSE(x.Display().empty()) << "Xvfb could not start";
  test_support::TempFolder folder;
  const std::string runtime = CopyProgramWithSimulation(folder, kSimulationSettings);
  const std::string settings = folder.Path() + "velnoris.ini";
  const std::string data = folder.Path() + "data/";
  fs::create_directory(data);
  const std::string sample = ReadBytes(VELNORIS_TEST_DIR "/../../files/data_fixtures/lf_endings.dat");
  ASSERT_FALSE(sample.empty());
  for (const char* name : {"premier.dat", "second.dat", "troisieme.dat"}) std::ofstream(data + name) << sample;
  std::ofstream(data + "banc.hwc") << "[HWInterface]\r\nPluginFileName=_Simulation.hwl\r\n[AIn_000]\r\nCaption=Pression\r\n";
  const std::vector<std::string> env = {"DISPLAY=" + x.Display(), "XDG_RUNTIME_DIR=" + runtime};

  const std::string log = folder.Path() + "first.log";
  const pid_t first = Spawn({folder.Path() + "velnoris", data + "premier.dat"}, env, log);
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WindowTitled(x.Display(), "premier.dat")) << ReadBytes(log);

  const pid_t second = Spawn({folder.Path() + "velnoris", "banc.hwc", "second.dat", "troisieme.dat"}, env,
                             folder.Path() + "second.log", data);
  EXPECT_EQ(WaitFor(second, 20000ms), 0) << ReadBytes(folder.Path() + "second.log");
  // Two data files: the first opened, the second inserted, the whole then a new file.
  EXPECT_TRUE(WindowTitled(x.Display(), "nouveau.dat")) << ReadBytes(log);
  EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), 0) << "the first instance ended";

  ::kill(first, SIGTERM);
  EXPECT_EQ(WaitFor(first, 20000ms), 0) << ReadBytes(log);
  const std::string written = ReadBytes(settings);
  const std::string expected = "[RecentFiles]\r\nFile1=" + data + "troisieme.dat\r\nFile2=" + data +
                               "second.dat\r\nFile3=" + data + "banc.hwc\r\nFile4=" + data + "premier.dat\r\n";
  EXPECT_NE(written.find(expected), std::string::npos) << written;
  EXPECT_NE(written.find("DataFiles=" + data), std::string::npos) << written;
  EXPECT_NE(written.find("ConfigFiles=" + data), std::string::npos) << written;
}

}  // namespace
}  // namespace velnoris
