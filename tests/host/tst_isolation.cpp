// Plug-ins in helper processes: hostile plug-ins end their helper, never the caller; the
// shipped simulation answers the same in both modes; messages reach the host.
#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/errors.h"
#include "host/helper_link/isolated_library.h"
#include "host/plugin_isolation.h"
#include "host/plugin_messages.h"
#include "host/plugin_registry.h"
#include "tests/host/host_test_folder.h"
#include "engine/plugin_activation.h"

namespace velnoris {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

std::string Hostile(const std::string& name) { return VELNORIS_HOSTILE_PLUGIN_DIR "/" + name + ".hwl"; }

// The program folder's helper, the usual time limits.
IsolationOptions HelperOptions() {
  IsolationOptions options;
  options.helperProgram = VELNORIS_BIN_DIR "/velnoris-hwl-host";
  return options;
}

// Short time limits, so that a hang costs a fraction of a second; the descriptive one differs
// from the others, so that a hang's text tells which limit ended the call.
IsolationOptions QuickOptions() {
  IsolationOptions options = HelperOptions();
  options.describeTimeoutMs = 250;
  options.hardwareTimeoutMs = 300;
  options.readTimeoutMs = 300;
  options.closeGraceMs = 300;
  return options;
}

std::shared_ptr<IsolatedPluginLibrary> OpenIsolated(const std::string& path,
                                                    const IsolationOptions& options = HelperOptions()) {
  std::string why;
  auto library = IsolatedPluginLibrary::Open(path, options, &why);
  EXPECT_TRUE(library) << path << ": " << why;
  if (library)
    for (int i = 0; i < kHwlEntryCount; ++i) library->LookUp(static_cast<HwlEntry>(i));
  return library;
}

// A process id that no longer names a process: ended and reaped (no zombie left).
bool Gone(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

std::set<std::string> Descriptors(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') names.insert(entry->d_name);
    closedir(dir);
  }
  return names;
}

struct Values {
  std::array<double, 64> analog{};
  std::array<hwl_flag, 64> digital{};
  hwl_flag ok = 0;
};

void Read(PluginLibrary& library, Values& values) {
  library.ReadValues(values.analog.data(), 63, values.digital.data(), 63, &values.ok);
}

void ExpectGoodAnswers(PluginLibrary& library) {
  Values values;
  values.analog.fill(-1.0);
  Read(library, values);
  EXPECT_EQ(values.ok, 1);
  EXPECT_EQ(values.analog[0], 0.25);
  EXPECT_EQ(values.analog[2], 0.75);
  EXPECT_EQ(values.analog[3], -1.0);  // beyond the capacity: as passed
  EXPECT_EQ(values.digital[1], 1);
}

struct HostileCase {
  const char* plugin;
  std::function<void(PluginLibrary&)> call;
  std::vector<std::string> told;  // what the error text must say
};

void CallReadValues(PluginLibrary& library) {
  Values values;
  Read(library, values);
}
void CallInitHard(PluginLibrary& library) {
  hwl_flag ok = 0;
  library.InitHard(&ok);
}
// The caller's buffer is larger than the 256 bytes it announces: the bytes past them must stay.
void CallShortDesc(PluginLibrary& library) {
  std::vector<unsigned char> buffer(256 + 8192, 0xC3);
  try {
    library.GetShortDesc(buffer.data(), 255);
  } catch (...) {
    for (std::size_t i = 256; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xC3) << i;
    throw;
  }
}
void CallLabels(PluginLibrary& library) {
  std::vector<hwl_label> labels(256);
  library.GetInputsLabel(labels.data(), 127);
}

const std::string kPastTheBuffer = "au-del\xE0 du tampon";

class HostilePlugins : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostilePlugins, EndTheirHelperAndTheNextLoadWorks) {
  const HostileCase& hostile = GetParam();
  auto library = OpenIsolated(Hostile(hostile.plugin), QuickOptions());
  ASSERT_TRUE(library);
  const pid_t helper = library->HelperPid();
  ASSERT_GT(helper, 0);

  std::string text;
  try {
    hostile.call(*library);
    ADD_FAILURE() << "the call returned";
  } catch (const Error& e) {
    text = e.Text();
  }
  EXPECT_THAT(text, HasSubstr(std::string(hostile.plugin) + ".hwl"));
  for (const std::string& part : hostile.told) EXPECT_THAT(text, HasSubstr(part));
  EXPECT_TRUE(library->Faulted());
  EXPECT_TRUE(Gone(helper));
  EXPECT_EQ(library->HelperPid(), 0);
  // Not run again until loaded anew.
  EXPECT_THROW(CallReadValues(*library), Error);
  library->Close();

  auto good = OpenIsolated(Hostile("Good"));
  ASSERT_TRUE(good);
  ExpectGoodAnswers(*good);
}

INSTANTIATE_TEST_SUITE_P(
    Isolation, HostilePlugins,
    ::testing::Values(
        HostileCase{"NullWriteRead", CallReadValues, {"ReadValues", "SIGSEGV"}},
        HostileCase{"AbortRead", CallReadValues, {"ReadValues", "SIGABRT"}},
        HostileCase{"ExitRead", CallReadValues, {"ReadValues", "code de sortie 3"}},
        HostileCase{"HangRead", CallReadValues, {"ReadValues", "ne r\xE9pond plus", "300 ms"}},
        HostileCase{"HangInitHard", CallInitHard, {"InitHard", "ne r\xE9pond plus", "300 ms"}},
        HostileCase{"OverrunShortDesc", CallShortDesc, {"GetShortDesc", kPastTheBuffer}},
        HostileCase{"OverrunLabels", CallLabels, {"GetInputsLabel", kPastTheBuffer}},
        HostileCase{"OverrunRead", CallReadValues, {"ReadValues", kPastTheBuffer}}),
    [](const ::testing::TestParamInfo<HostileCase>& p) { return std::string(p.param.plugin); });

// The processors a process (or this thread, for 0) may run on.
std::vector<int> Processors(pid_t pid) {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> processors;
  if (sched_getaffinity(pid, sizeof set, &set) != 0) return processors;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) processors.push_back(cpu);
  return processors;
}

// Holds this thread on one processor; gives it back its set at the end.
class OnProcessor {
 public:
  OnProcessor() : all_(Processors(0)) {}
  ~OnProcessor() { Pin(all_); }
  void Pin(const std::vector<int>& processors) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : processors) CPU_SET(cpu, &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0) << std::strerror(errno);
  }
  const std::vector<int>& All() const { return all_; }

 private:
  std::vector<int> all_;
};

// The reads of a capture put the helper on the caller's processor, and move it when the caller
// has moved; reads outside a capture (interval 0) leave it where the system runs it.
TEST(Isolation, CaptureReadsKeepTheHelperOnTheCallersProcessor) {
  OnProcessor thread;
  ASSERT_FALSE(thread.All().empty());
  const int first = thread.All().front();
  const int second = thread.All().back();  // the same one on a machine of one processor
  for (const uint32_t interval : {0u, 10u}) {
    SCOPED_TRACE(interval);
    auto library = OpenIsolated(Hostile("Good"));
    ASSERT_TRUE(library);
    library->SetCaptureInterval(interval);
    const std::vector<int> unplaced = Processors(library->HelperPid());
    for (const int cpu : {first, second, first}) {
      thread.Pin({cpu});
      ExpectGoodAnswers(*library);
      EXPECT_EQ(Processors(library->HelperPid()), interval == 0 ? unplaced : std::vector<int>{cpu}) << cpu;
    }
  }
}

TEST(Isolation, ReadValuesWaitsTenCaptureIntervalsWhenThatIsLonger) {
  IsolationOptions options = HelperOptions();
  options.readTimeoutMs = 20;
  auto library = OpenIsolated(Hostile("HangRead"), options);
  ASSERT_TRUE(library);
  library->SetCaptureInterval(25);
  try {
    CallReadValues(*library);
    ADD_FAILURE() << "the call returned";
  } catch (const Error& e) {
    EXPECT_THAT(e.Text(), HasSubstr("250 ms"));
  }
}

// A slow call that answers: the hook runs while it lasts, then once with false; a release
// asked from inside the hook waits for the call's answer.
TEST(Isolation, SlowCallCallsTheWaitHookUntilItEnds) {
  auto library = OpenIsolated(Hostile("SlowInitHard"));
  ASSERT_TRUE(library);
  std::vector<bool> calls;
  SetPluginWaitHook([&](bool waiting) {
    calls.push_back(waiting);
    library->Close();
  });
  hwl_flag ok = 0;
  library->InitHard(&ok);
  SetPluginWaitHook({});
  EXPECT_EQ(ok, 1);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.back(), false);
  for (std::size_t i = 0; i + 1 < calls.size(); ++i) EXPECT_TRUE(calls[i]) << i;
  EXPECT_EQ(library->HelperPid(), 0);  // released once the call had ended
  EXPECT_THROW(library->InitHard(&ok), Error);
}

TEST(Isolation, HangEndsTheWaitHookToo) {
  std::vector<bool> calls;
  SetPluginWaitHook([&calls](bool waiting) { calls.push_back(waiting); });
  auto library = OpenIsolated(Hostile("HangInitHard"), QuickOptions());
  ASSERT_TRUE(library);
  EXPECT_THROW(CallInitHard(*library), Error);
  SetPluginWaitHook({});
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.back(), false);
  // Every 50 ms from 100 ms to the 300 ms limit, whatever else wakes the wait meanwhile.
  EXPECT_LE(calls.size(), 8u);
  calls.clear();
  auto good = OpenIsolated(Hostile("Good"));
  ExpectGoodAnswers(*good);
  EXPECT_TRUE(calls.empty());  // a quick call does not call it
}

TEST(Isolation, EscapedExceptionIsAnErrorOfTheCallOnly) {
  auto library = OpenIsolated(host_test::TestPluginDir() + "ThrowDesc.hwl");
  ASSERT_TRUE(library);
  unsigned char desc[256] = {};
  try {
    library->GetShortDesc(desc, 255);
    ADD_FAILURE() << "the call returned";
  } catch (const Error& e) {
    EXPECT_THAT(e.Text(), HasSubstr("short description unavailable"));
  }
  EXPECT_FALSE(library->Faulted());
  library->GetLongDesc(desc, 255);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(desc + 1), desc[0]), "Test plug-in, long description");
}

TEST(Isolation, HelperIsLookedForBesideTheProgram) {
  EXPECT_EQ(IsolationHelperProgram(IsolationOptions{}), VELNORIS_TEST_BIN_DIR "/velnoris-hwl-host");
  EXPECT_EQ(IsolationHelperProgram(HelperOptions()), VELNORIS_BIN_DIR "/velnoris-hwl-host");
}

TEST(Isolation, MissingHelperRefusesTheLoad) {
  IsolationOptions options = HelperOptions();
  options.helperProgram = "/nonexistent/velnoris-hwl-host";
  std::string why;
  EXPECT_EQ(IsolatedPluginLibrary::Open(Hostile("Good"), options, &why), nullptr);
  EXPECT_THAT(why, HasSubstr("/nonexistent/velnoris-hwl-host"));
  EXPECT_EQ(IsolatedPluginLibrary::Open(Hostile("Absent"), HelperOptions(), &why), nullptr);
  EXPECT_FALSE(why.empty());
}

TEST(Isolation, CloseEndsTheHelperAndLeavesNoDescriptor) {
  const std::set<std::string> before = Descriptors("/proc/self/fd");
  for (int round = 0; round < 3; ++round) {
    auto library = OpenIsolated(Hostile("Good"));
    ASSERT_TRUE(library);
    const pid_t helper = library->HelperPid();
    // The helper holds its standard streams and its socket, nothing else of ours.
    const std::string own = "/proc/" + std::to_string(helper) + "/fd";
    for (const std::string& fd : Descriptors(own)) EXPECT_LE(std::stoi(fd), 3) << fd;
    char target[64] = {};
    ASSERT_GT(readlink((own + "/3").c_str(), target, sizeof target - 1), 0);
    EXPECT_THAT(std::string(target), HasSubstr("socket:"));
    ExpectGoodAnswers(*library);
    library->Close();
    EXPECT_TRUE(Gone(helper));
    EXPECT_THROW(CallReadValues(*library), Error);
  }
  EXPECT_EQ(Descriptors("/proc/self/fd"), before);
}

// A program that opens `plugin` isolated and then dies (killed inside ReadValues when `hang`),
// leaving its helper behind; returns the helper's process id.
pid_t HelperOfADeadProgram(const std::string& plugin, bool hang) {
  int channel[2];
  if (pipe(channel) != 0) return 0;
  const pid_t program = fork();
  if (program == 0) {
    close(channel[0]);
    auto library = IsolatedPluginLibrary::Open(plugin, HelperOptions());
    const pid_t helper = library ? library->HelperPid() : 0;
    if (write(channel[1], &helper, sizeof helper) != sizeof helper) _exit(1);
    if (library && hang && library->LookUp(HwlEntry::ReadValues)) CallReadValues(*library);
    _exit(0);  // no destructor runs: the program just ends
  }
  close(channel[1]);
  pid_t helper = 0;
  if (read(channel[0], &helper, sizeof helper) != sizeof helper) helper = 0;
  close(channel[0]);
  if (hang) usleep(100000);  // inside the endless read by now
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  return helper;
}

// Ended: no such process, or a zombie its new parent has yet to reap.
bool EndsWithin(pid_t pid, int ms) {
  for (int waited = 0; waited < ms; ++waited) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field, name, state;
    if (!(stat >> field >> name >> state) || state == "Z") return true;
    usleep(1000);
  }
  return false;
}

TEST(Isolation, HelperOfADeadProgramReleasesItsLibraryAndEnds) {
  host_test::ProgramFolder folder;
  host_test::CallLog log(folder);
  const pid_t helper = HelperOfADeadProgram(host_test::TestPluginDir() + "NoDesc.hwl", false);
  ASSERT_GT(helper, 0);
  EXPECT_TRUE(EndsWithin(helper, 3000));
  EXPECT_EQ(log.Count("unload"), 1);  // the module finalisation ran
}

TEST(Isolation, HungHelperOfADeadProgramEnds) {
  const pid_t helper = HelperOfADeadProgram(Hostile("HangRead"), true);
  ASSERT_GT(helper, 0);
  EXPECT_TRUE(EndsWithin(helper, 3000));
}

// The simulation's state starts at 0 at each load, in either mode: the same sequence of values.
TEST(Isolation, SimulationAnswersAsInProcess) {
  const std::string simulation = VELNORIS_BIN_DIR "/_Simulation.hwl";
  std::string why;
  auto inProcess = OpenInProcessPluginLibrary(simulation, &why);
  ASSERT_TRUE(inProcess) << why;
  auto isolated = OpenIsolated(simulation);
  ASSERT_TRUE(isolated);
  for (int i = 0; i < kHwlEntryCount; ++i) inProcess->LookUp(static_cast<HwlEntry>(i));

  std::vector<hwl_label> expected(128), got(128);
  inProcess->GetInputsLabel(expected.data(), 127);
  isolated->GetInputsLabel(got.data(), 127);
  EXPECT_EQ(0, std::memcmp(expected.data(), got.data(), expected.size() * sizeof(hwl_label)));

  unsigned char a[256] = {}, b[256] = {};
  inProcess->GetLongDesc(a, 255);
  isolated->GetLongDesc(b, 255);
  EXPECT_EQ(0, std::memcmp(a, b, sizeof a));

  for (int scan = 0; scan < 5; ++scan) {
    Values x, y;
    Read(*inProcess, x);
    Read(*isolated, y);
    EXPECT_EQ(x.analog, y.analog) << scan;
    EXPECT_EQ(x.digital, y.digital) << scan;
    EXPECT_EQ(x.ok, y.ok);
  }
  inProcess->Close();
}

class IsolatedHost : public host_test::HostTest {
 protected:
  IsolatedHost() {
    SetIsolationOptions(HelperOptions());
    SetPluginIsolation(true);
  }
  ~IsolatedHost() override {
    UnloadPlugin(core.host, core, true);
    SetPluginIsolation(false);
    SetIsolationOptions(IsolationOptions{});
  }
};

// The capture's reads are allowed ten capture intervals when that is longer than the minimum.
TEST_F(IsolatedHost, CaptureReadsWaitTenIntervals) {
  IsolationOptions options = HelperOptions();
  options.readTimeoutMs = 20;
  SetIsolationOptions(options);
  folder.CopyIn(Hostile("HangRead"), "HangRead.hwl");
  ActivatePlugin(core, "HangRead.hwl");
  ASSERT_TRUE(core.host.ActivePlugin.Loaded);
  core.host.ActivePlugin.Handle->SetCaptureInterval(30);  // as the capture sets it at its start
  AnalogValues analog{};
  DigitalValues digital{};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(PluginReadValues(core.host, analog, digital));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
  EXPECT_TRUE(core.host.ActivePlugin.Handle->Faulted());
}

TEST_F(IsolatedHost, PluginMessageReachesTheHost) {
  RegisterPluginMessageTarget(&platform);
  auto library = OpenIsolated(Hostile("MessageInitHard"));
  ASSERT_TRUE(library);
  hwl_flag ok = 0;
  library->InitHard(&ok);
  EXPECT_EQ(ok, 1);
  EXPECT_THAT(platform.messages, ::testing::ElementsAre("Message du plugin hostile \xE0 l'initialisation"));
}

// A thousand messages from one InitHard are one box, shown once the call has returned, with
// their count; the helper never waits for a click.
TEST_F(IsolatedHost, PluginMessageFloodIsOneBoxWithItsCount) {
  platform.deferLater = true;
  RegisterPluginMessageTarget(&platform);
  auto library = OpenIsolated(Hostile("FloodInitHard"));
  ASSERT_TRUE(library);
  hwl_flag ok = 0;
  library->InitHard(&ok);
  EXPECT_EQ(ok, 1);
  EXPECT_TRUE(platform.messages.empty());  // not from inside the call
  platform.RunLaterTasks();
  EXPECT_THAT(platform.messages, ::testing::ElementsAre("Message du plugin hostile \xE0 l'initialisation\r"
                                                        "(r\xE9p\xE9t\xE9 999 fois)"));
}

// The start-up scan through the mode switch: a plug-in that overruns its description buffer
// during the scan loses its row, the others keep theirs, and activation still works.
TEST_F(IsolatedHost, ScanSurvivesAnOverrunAndOthersStillLoad) {
  folder.CopyIn(Hostile("OverrunShortDesc"), "OverrunShortDesc.hwl");
  folder.CopyIn(Hostile("Good"), "Good.hwl");
  folder.CopyIn(Hostile("HangRead"), "HangRead.hwl");
  ScanPlugins(core.host, core);
  std::vector<std::string> rows;
  for (const TPluginEntry& entry : core.host.PluginList) rows.push_back(entry.FileName);
  EXPECT_THAT(rows, ::testing::ElementsAre("GOOD.HWL", "HANGREAD.HWL"));

  ActivatePlugin(core, "Good.hwl");
  ASSERT_TRUE(core.host.ActivePlugin.Loaded);
  EXPECT_EQ(core.host.ActivePlugin.AnalogCapacity, 3);
  AnalogValues analog{};
  DigitalValues digital{};
  EXPECT_TRUE(PluginReadValues(core.host, analog, digital));
  EXPECT_EQ(analog[1], 0.5);
}

}  // namespace
}  // namespace velnoris
