// The crash guard and the in-process library interface every host call goes through.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "host/crash_guard.h"
#include "host/plugin_library.h"
#include "tests/host/host_test_folder.h"

namespace velnoris {
namespace {

using ::testing::HasSubstr;

// Volatile, so the compiler must carry out the read and the write at every level and cannot reduce
// the recursion to nothing. It is not reset between runs.
volatile int gDepth = 0;

// Uses up the stack for real. The volatile 2 KB buffer is touched at every level, and a frame of
// that size is smaller than a 4 KB page, so the descent lands on the guard page instead of
// stepping over it.
__attribute__((noinline)) int Overflow(int n) {
  volatile char pad[2048];
  if (gDepth < 0) return 0;  // never
  pad[0] = static_cast<char>(n);
  gDepth = gDepth + 1;
  // The addition after the call keeps this from being a tail call, which could be turned into a
  // loop that uses no more stack.
  return Overflow(n + 1) + pad[0];
}

void NullWrite(void*) {
  volatile int* nowhere = nullptr;
  *nowhere = 3;
}
void Trap(void*) { __builtin_trap(); }
// raise signals the calling thread itself, so the guard set up on that thread is the one that must
// catch it. Unlike a faulting instruction, it would not repeat if a handler simply returned.
void RaiseFpe(void*) { raise(SIGFPE); }
void RaiseBus(void*) { raise(SIGBUS); }
void StackOverflow(void*) { Overflow(0); }
void Throws(void*) { throw std::runtime_error("inside"); }
// The argument must point to a bool; the other bodies ignore theirs and can be run with nullptr.
void SetsFlag(void* flag) { *static_cast<bool*>(flag) = true; }
// A body that returns normally and needs no argument, for the rounds that want a guarded call
// without a crash. The counter is atomic because the body runs on other threads.
void SetsFlagNowhere(void*) {
  static std::atomic<int> calls{0};
  ++calls;
}

// One crash to provoke. The name serves twice: as the text GuardSignalName must return and as the
// start of the generated test name.
struct SignalCase {
  const char* name;
  void (*body)(void*);
  int signal;
};

class CrashGuardSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(CrashGuardSignals, CrashReturnsToTheCallerAgainAndAgain) {
  // The overflow case needs a stack with a known, small bound; the other cases run the same way
  // for uniformity of the body.
  host_test::RunWithSmallStack([] {
    // A signal stays blocked while its handler runs. If the jump out of the handler left it so,
    // the next real fault would kill the process, so a single round would not show the problem.
    for (int round = 0; round < 3; ++round) {  // the signal is unblocked after each jump
      const GuardOutcome outcome = RunGuarded(GetParam().body, nullptr);
      EXPECT_EQ(outcome.signal, GetParam().signal) << round;
      EXPECT_FALSE(outcome.escaped);
    }
  });
  EXPECT_STREQ(GuardSignalName(GetParam().signal), GetParam().name);
}

// SIGSEGV appears twice, for the null write and the stack overflow, so the index is added to keep
// the names unique: SIGSEGV_0 and SIGSEGV_4. In the overflow case the handler can run only on an
// alternate stack, as the thread's own is used up.
INSTANTIATE_TEST_SUITE_P(Signals, CrashGuardSignals,
                         ::testing::Values(SignalCase{"SIGSEGV", NullWrite, SIGSEGV},
                                           SignalCase{"SIGILL", Trap, SIGILL},
                                           SignalCase{"SIGFPE", RaiseFpe, SIGFPE},
                                           SignalCase{"SIGBUS", RaiseBus, SIGBUS},
                                           SignalCase{"SIGSEGV", StackOverflow, SIGSEGV}),
                         [](const ::testing::TestParamInfo<SignalCase>& p) { return std::string(p.param.name) + "_" + std::to_string(p.index); });

TEST(CrashGuard, NormalCallRunsOnceAndReportsNoSignal) {
  bool ran = false;
  const GuardOutcome outcome = RunGuarded(SetsFlag, &ran);
  EXPECT_TRUE(ran);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_FALSE(outcome.escaped);
}

TEST(CrashGuard, EscapingExceptionIsHandedBack) {
  const GuardOutcome outcome = RunGuarded(Throws, nullptr);
  EXPECT_EQ(outcome.signal, 0);
  // Must stop the test when nothing was captured, since rethrowing an empty exception pointer is
  // undefined.
  ASSERT_TRUE(outcome.escaped);
  EXPECT_THROW(std::rethrow_exception(outcome.escaped), std::runtime_error);
}

// ---------------------------------------------------------------- threads

TEST(CrashGuard, ThreadsCrashingAtTheSameTimeEachCatchTheirOwn) {
  constexpr int kThreads = 4;
  // One slot per thread, so the counts need no lock; they are read only after the joins.
  std::array<int, kThreads> caught{};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value, as the loop changes it while the threads run.
    threads.emplace_back([&caught, t] {
      for (int round = 0; round < 50; ++round) {
        // Even threads fault with SIGSEGV and odd ones with SIGILL. Were the guard's state shared
        // between threads, one would see another's signal and its count would fall short of 50.
        const GuardOutcome outcome = RunGuarded(t % 2 == 0 ? NullWrite : Trap, nullptr);
        const int expected = t % 2 == 0 ? SIGSEGV : SIGILL;
        if (outcome.signal == expected) ++caught[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(caught[static_cast<std::size_t>(t)], 50) << t;
  EXPECT_EQ(RunGuarded(NullWrite, nullptr).signal, SIGSEGV);  // and this thread still catches
}

// What a thread saw of its alternate stack right after a guarded call.
struct StackSeen {
  void* sp = nullptr;
  std::size_t size = 0;
  // Starts as disabled, so a result that was never filled in fails the check for an alternate
  // stack.
  int flags = SS_DISABLE;
  std::size_t stacksInUse = 0;
};

// Runs the body under the guard on a new thread and looks at the alternate stack from inside it,
// since that setting belongs to each thread. By the time it returns the thread has ended, so
// callers can compare what was in use during the thread with what is left afterwards.
StackSeen SeenInThreadAfterAGuardedCall(void (*body)(void*)) {
  StackSeen seen;
  std::thread thread([&seen, body] {
    RunGuarded(body, nullptr);
    stack_t now{};
    // With a null first argument this only queries the current setting.
    sigaltstack(nullptr, &now);
    seen = StackSeen{now.ss_sp, now.ss_size, now.ss_flags, GuardStacksInUse()};
  });
  thread.join();
  return seen;
}

// Asks the kernel whether the page is mapped, without touching it. mincore fails with ENOMEM for
// an unmapped page; any other failure counts as mapped. errno is looked at only after a failure.
bool Mapped(void* address) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  unsigned char resident = 0;
  // mincore wants a page-aligned start, so the low bits are cleared: with 4096-byte pages 0x12345
  // becomes 0x12000.
  void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(address) & ~(page - 1));
  return mincore(start, 1, &resident) == 0 || errno != ENOMEM;
}

TEST(CrashGuard, AThreadsAlternateStackIsFreedWhenTheThreadEnds) {
  // A baseline instead of zero, because threads that made guarded calls earlier, such as this one,
  // may still hold a stack.
  const std::size_t before = GuardStacksInUse();
  for (int round = 0; round < 20; ++round) {
    // Crashing and normal calls alternate, so the stack must be released after either kind.
    const StackSeen seen =
        SeenInThreadAfterAGuardedCall(round % 2 == 0 ? NullWrite : SetsFlagNowhere);
    ASSERT_EQ(seen.flags & SS_DISABLE, 0) << "the thread had no alternate stack during its calls";
    EXPECT_GE(seen.size, std::size_t{64 * 1024});
    EXPECT_EQ(seen.stacksInUse, before + 1);
    // The thread has been joined by now, so seen.sp is a plain address to ask about and must not
    // be dereferenced.
    EXPECT_FALSE(Mapped(seen.sp)) << "round " << round;
    EXPECT_EQ(GuardStacksInUse(), before);
  }
}

TEST(CrashGuard, AThreadKeepsAnAlternateStackOfItsOwn) {
  // Declared before the thread and joined within this function, so the buffer outlives its use as
  // a signal stack.
  std::vector<char> own(128 * 1024);
  StackSeen seen;
  int caught = 0;
  std::thread thread([&] {
    stack_t mine{};
    mine.ss_sp = own.data();
    mine.ss_size = own.size();
    // Set before the first guarded call, so the guard finds a stack already in place and has to
    // leave it there.
    sigaltstack(&mine, nullptr);
    caught = RunGuarded(NullWrite, nullptr).signal;
    stack_t now{};
    sigaltstack(nullptr, &now);
    seen = StackSeen{now.ss_sp, now.ss_size, now.ss_flags, GuardStacksInUse()};
    // Detaches the buffer again before the thread ends, so that its signal stack no longer points
    // into the vector.
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
  });
  const std::size_t before = GuardStacksInUse();
  thread.join();
  EXPECT_EQ(caught, SIGSEGV);
  // The same address after a crash shows that the guard neither replaced nor removed the thread's
  // own stack.
  EXPECT_EQ(seen.sp, own.data());
  EXPECT_EQ(seen.stacksInUse, before);
}

// ---------------------------------------------------------------- signals outside a guarded call
// Each case runs in a fresh process (the death test re-runs this program for it alone), so that
// the guard is installed there by the case itself, after whatever handler the case puts first.

volatile sig_atomic_t gOutsideTheGuard = 0;
// The exit code tells when the signal arrived: 9 during a guarded call, which the guard should
// have kept to itself, and 7 afterwards. It leaves through _exit, which may be called from a
// signal handler.
extern "C" void ExitingHandler(int, siginfo_t*, void*) { _exit(gOutsideTheGuard ? 7 : 9); }

void InstallExitingHandler(int sig) {
  struct sigaction mine {};
  mine.sa_sigaction = ExitingHandler;
  // Selects the three-argument form of handler, the one stored just above.
  mine.sa_flags = SA_SIGINFO;
  sigemptyset(&mine.sa_mask);
  sigaction(sig, &mine, nullptr);
}

// A guarded crash first: the guard is installed and has just been used. The alarm ends a child
// that would otherwise fault for ever, should a handler return without curing the fault.
void CrashUnderTheGuard() {
  alarm(10);
  // Exit code 3 means the guard itself did not work. It differs from 5, 7 and 9, so a failure of
  // the preparation cannot pass for a result.
  if (RunGuarded(NullWrite, nullptr).signal != SIGSEGV) _exit(3);
  if (RunGuarded(RaiseBus, nullptr).signal != SIGBUS) _exit(3);
  // Set last: from here on a signal counts as raised outside the guard.
  gOutsideTheGuard = 1;
}

class CrashGuardDeathTest : public ::testing::Test {
 protected:
  // Set for each test, because googletest puts its flags back after every one.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CrashGuardDeathTest, CrashOutsideAGuardedCallStillEndsTheProcess) {
  // A real fault: the process must die of SIGSEGV itself, not exit with some code, so the default
  // effect of the signal has to take hold.
  EXPECT_EXIT(
      {
        CrashUnderTheGuard();
        NullWrite(nullptr);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  // A raised signal does not come back when the handler returns, as a faulting instruction does,
  // so the guard cannot rely on the repeat to end the process.
  EXPECT_EXIT(
      {
        CrashUnderTheGuard();
        raise(SIGFPE);
      },
      ::testing::KilledBySignal(SIGFPE), "");
  EXPECT_EXIT(
      {
        CrashUnderTheGuard();
        std::thread([] { Trap(nullptr); }).join();  // a thread that never made a guarded call
      },
      ::testing::KilledBySignal(SIGILL), "");
}

TEST_F(CrashGuardDeathTest, HandlerInstalledBeforeTheGuardStillGetsSignalsOutsideIt) {
  // Both handlers are in place before the guard. Its two guarded crashes must not reach them, or
  // the child exits with 9; the null write afterwards must, which gives 7.
  EXPECT_EXIT(
      {
        InstallExitingHandler(SIGSEGV);
        InstallExitingHandler(SIGBUS);
        CrashUnderTheGuard();  // exits 9 if the earlier handler saw a guarded crash
        NullWrite(nullptr);
      },
      ::testing::ExitedWithCode(7), "");
  // Code 5 is reached only if the raised SIGBUS is ignored again once no guarded call is running.
  // Code 3 would mean that ignoring it beforehand kept the guard from catching it.
  EXPECT_EXIT(
      {
        signal(SIGBUS, SIG_IGN);  // ignored when sent, as before the guard
        CrashUnderTheGuard();  // (the guard catches SIGBUS all the same)
        raise(SIGBUS);
        _exit(5);
      },
      ::testing::ExitedWithCode(5), "");
}

TEST(CrashGuard, InnermostGuardCatchesAndTheOuterCallGoesOn) {
  struct Nest {
    // -1 marks an inner call that never reported, distinct from 0, which means it ended without a
    // signal.
    int inner = -1;
    bool after = false;
  } nest;
  // The body is a plain function pointer, so the lambda captures nothing and gets its state
  // through the void pointer.
  const GuardOutcome outer = RunGuarded(
      [](void* n) {
        auto* state = static_cast<Nest*>(n);
        state->inner = RunGuarded(NullWrite, nullptr).signal;
        // Reached only if the inner crash returns to the inner call; a jump to the outer guard
        // would skip it.
        state->after = true;
      },
      &nest);
  EXPECT_EQ(outer.signal, 0);
  EXPECT_EQ(nest.inner, SIGSEGV);
  EXPECT_TRUE(nest.after);
  EXPECT_EQ(RunGuarded(Trap, nullptr).signal, SIGILL);  // still guarded after the nest
}

// ---------------------------------------------------------------- the in-process library

class LibraryTest : public ::testing::Test {
 protected:
  host_test::ProgramFolder folder;
};

TEST_F(LibraryTest, FileThatIsNotALibraryIsRefusedWithAReason) {
  folder.WriteFile("x.hwl", "text\n");
  std::string why;
  EXPECT_EQ(OpenPluginLibrary(folder.Path() + "x.hwl", &why), nullptr);
  EXPECT_FALSE(why.empty());
  // The reason argument may be left out.
  EXPECT_EQ(OpenPluginLibrary(folder.Path() + "absent.hwl"), nullptr);
}

// This plug-in lacks the description and digital capacity entries but has the analog one. An
// absent entry must not spoil the library: the call to it throws an error naming entry and file,
// and the next call still answers.
TEST_F(LibraryTest, AbsentEntryIsReportedByLookUpAndByTheCall) {
  folder.AddTestPlugin("NoDesc");
  auto library = OpenPluginLibrary(folder.Path() + "NoDesc.hwl");
  ASSERT_NE(library, nullptr);
  EXPECT_FALSE(library->LookUp(HwlEntry::GetShortDesc));
  EXPECT_FALSE(library->LookUp(HwlEntry::GetDigitalInputsCapacity));
  EXPECT_TRUE(library->LookUp(HwlEntry::GetAnalogInputsCapacity));
  unsigned char buffer[256] = {};
  try {
    // 255 is the longest text allowed, which leaves one byte of the 256 for the terminator.
    library->GetShortDesc(buffer, 255);
    FAIL();
  } catch (const Error& error) {
    EXPECT_THAT(error.Text(), HasSubstr("GetShortDesc"));
    EXPECT_THAT(error.Text(), HasSubstr("NoDesc.hwl"));
  }
  unsigned char count = 0;
  library->GetAnalogInputsCapacity(&count);
  EXPECT_EQ(count, 3);
  library->Close();
  // After Close both ways in are shut: calls throw and LookUp finds nothing, even for the entry
  // that has just answered.
  EXPECT_THROW(library->GetAnalogInputsCapacity(&count), Error);
  EXPECT_FALSE(library->LookUp(HwlEntry::GetAnalogInputsCapacity));
}

TEST_F(LibraryTest, EscapingExceptionBecomesAnErrorAndTheLibraryStaysCallable) {
  folder.AddTestPlugin("ThrowDesc");
  auto library = OpenPluginLibrary(folder.Path() + "ThrowDesc.hwl");
  ASSERT_NE(library, nullptr);
  ASSERT_TRUE(library->LookUp(HwlEntry::GetShortDesc));
  ASSERT_TRUE(library->LookUp(HwlEntry::GetAnalogInputsCapacity));
  unsigned char buffer[256] = {};
  try {
    library->GetShortDesc(buffer, 255);
    FAIL();
  } catch (const Error& error) {
    EXPECT_THAT(error.Text(), HasSubstr("GetShortDesc"));
    EXPECT_THAT(error.Text(), HasSubstr("ThrowDesc.hwl"));
    // The text of the plug-in's exception must be carried into the error, along with the entry and
    // the file name.
    EXPECT_THAT(error.Text(), HasSubstr("short description unavailable"));
  }
  EXPECT_FALSE(library->Faulted());  // no crash: the library goes on answering
  unsigned char count = 0;
  library->GetAnalogInputsCapacity(&count);
  EXPECT_EQ(count, 1);
}

TEST_F(LibraryTest, CrashedLibraryThrowsOnEveryLaterCall) {
  folder.AddTestPlugin("CrashRead");
  auto library = OpenPluginLibrary(folder.Path() + "CrashRead.hwl");
  ASSERT_NE(library, nullptr);
  ASSERT_TRUE(library->LookUp(HwlEntry::ReadValues));
  // Looked up before the crash, so the later refusal of RunTest cannot be put down to a missing
  // entry.
  ASSERT_TRUE(library->LookUp(HwlEntry::RunTest));
  double analog[64] = {};
  hwl_flag digital[64] = {};
  hwl_flag ok = 0;
  try {
    // 63 is the last index of each table, not its count of 64.
    library->ReadValues(analog, 63, digital, 63, &ok);
    FAIL();
  } catch (const Error& error) {
    EXPECT_THAT(error.Text(), HasSubstr("ReadValues"));
    EXPECT_THAT(error.Text(), HasSubstr("SIGSEGV"));
  }
  EXPECT_TRUE(library->Faulted());
  try {
    library->RunTest(&ok);
    FAIL();
  } catch (const Error& error) {
    EXPECT_THAT(error.Text(), HasSubstr("RunTest"));
    EXPECT_THAT(error.Text(), HasSubstr("recharg"));
  }
  // The plug-in's RunTest would set this to 1, so 0 proves that its code was not entered after the
  // crash.
  EXPECT_EQ(ok, 0);
  library->Close();  // a faulted library is left mapped: nothing runs, nothing escapes
}

}  // namespace
}  // namespace velnoris
