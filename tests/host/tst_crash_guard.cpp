// The crash guard and the in-process library interface every host call goes through.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <stdexcept>
#include <string>

#include "common/errors.h"
#include "host/crash_guard.h"
#include "host/plugin_library.h"
#include "tests/host/host_test_folder.h"

namespace velnoris {
namespace {

using ::testing::HasSubstr;

volatile int gDepth = 0;

__attribute__((noinline)) int Overflow(int n) {
  volatile char pad[2048];
  if (gDepth < 0) return 0;  // never
  pad[0] = static_cast<char>(n);
  gDepth = gDepth + 1;
  return Overflow(n + 1) + pad[0];
}

void NullWrite(void*) {
  volatile int* nowhere = nullptr;
  *nowhere = 3;
}
void Trap(void*) { __builtin_trap(); }
void RaiseFpe(void*) { raise(SIGFPE); }
void RaiseBus(void*) { raise(SIGBUS); }
void StackOverflow(void*) { Overflow(0); }
void Throws(void*) { throw std::runtime_error("inside"); }
void SetsFlag(void* flag) { *static_cast<bool*>(flag) = true; }

struct SignalCase {
  const char* name;
  void (*body)(void*);
  int signal;
};

class CrashGuardSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(CrashGuardSignals, CrashReturnsToTheCallerAgainAndAgain) {
  host_test::RunWithSmallStack([] {
    for (int round = 0; round < 3; ++round) {  // the signal is unblocked after each jump
      const GuardOutcome outcome = RunGuarded(GetParam().body, nullptr);
      EXPECT_EQ(outcome.signal, GetParam().signal) << round;
      EXPECT_FALSE(outcome.escaped);
    }
  });
  EXPECT_STREQ(GuardSignalName(GetParam().signal), GetParam().name);
}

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
  ASSERT_TRUE(outcome.escaped);
  EXPECT_THROW(std::rethrow_exception(outcome.escaped), std::runtime_error);
}

extern "C" void MarkerHandler(int, siginfo_t*, void*) {}

TEST(CrashGuard, RestoresThePreviousHandlersAndSignalStack) {
  struct sigaction mine {};
  mine.sa_sigaction = MarkerHandler;
  mine.sa_flags = SA_SIGINFO;
  sigemptyset(&mine.sa_mask);
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGSEGV, &mine, &saved), 0);
  stack_t stackBefore{};
  ASSERT_EQ(sigaltstack(nullptr, &stackBefore), 0);

  RunGuarded(NullWrite, nullptr);

  struct sigaction now {};
  sigaction(SIGSEGV, nullptr, &now);
  EXPECT_EQ(now.sa_sigaction, &MarkerHandler);
  stack_t stackAfter{};
  sigaltstack(nullptr, &stackAfter);
  EXPECT_EQ(stackAfter.ss_sp, stackBefore.ss_sp);
  EXPECT_EQ(stackAfter.ss_flags, stackBefore.ss_flags);
  sigaction(SIGSEGV, &saved, nullptr);
}

TEST(CrashGuard, InnermostGuardCatchesAndTheOuterCallGoesOn) {
  struct Nest {
    int inner = -1;
    bool after = false;
  } nest;
  const GuardOutcome outer = RunGuarded(
      [](void* n) {
        auto* state = static_cast<Nest*>(n);
        state->inner = RunGuarded(NullWrite, nullptr).signal;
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
  EXPECT_EQ(OpenPluginLibrary(folder.Path() + "absent.hwl"), nullptr);
}

TEST_F(LibraryTest, AbsentEntryIsReportedByLookUpAndByTheCall) {
  folder.AddTestPlugin("NoDesc");
  auto library = OpenPluginLibrary(folder.Path() + "NoDesc.hwl");
  ASSERT_NE(library, nullptr);
  EXPECT_FALSE(library->LookUp(HwlEntry::GetShortDesc));
  EXPECT_FALSE(library->LookUp(HwlEntry::GetDigitalInputsCapacity));
  EXPECT_TRUE(library->LookUp(HwlEntry::GetAnalogInputsCapacity));
  unsigned char buffer[256] = {};
  try {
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
  ASSERT_TRUE(library->LookUp(HwlEntry::RunTest));
  double analog[64] = {};
  hwl_flag digital[64] = {};
  hwl_flag ok = 0;
  try {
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
  EXPECT_EQ(ok, 0);
  library->Close();  // a faulted library is left mapped: nothing runs, nothing escapes
}

}  // namespace
}  // namespace velnoris
