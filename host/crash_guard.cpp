#include "host/crash_guard.h"

#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstddef>

namespace velnoris {
namespace {

constexpr std::array<int, 4> kGuardedSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The alternate stack the handler runs on, so that a plug-in that overflows its stack is caught
// too. Large enough for the handler, whatever the platform's minimum is.
constexpr std::size_t kAltStackBytes = 256 * 1024;

struct GuardFrame {
  sigjmp_buf env;
  GuardFrame* previous = nullptr;
};

// The innermost guarded call of this thread and the thread's alternate stack. A signal handler
// can reach nothing but such variables, which is why these two live outside Core. Both are
// trivially destructible on purpose: a thread_local with a destructor registers it through the
// dynamic loader's lock, which a crash inside a library's initialisation leaves taken. The
// stack is allocated once per thread that makes guarded calls and lives as long as the process.
thread_local GuardFrame* tInnermost = nullptr;
thread_local char* tAltStack = nullptr;
thread_local const void* tFaultAddress = nullptr;

extern "C" void GuardHandler(int sig, siginfo_t* info, void*) {
  GuardFrame* frame = tInnermost;
  if (frame == nullptr) {
    // A crash outside any guarded call (another thread): the default action takes over. The
    // signal stays blocked until the handler returns, then ends the process as usual.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    raise(sig);
    return;
  }
  // Only a fault the processor raised carries an address; a signal sent by kill() does not.
  tFaultAddress = (info != nullptr && info->si_code > 0) ? info->si_addr : nullptr;
  siglongjmp(frame->env, sig);
}

struct Invocation {
  void (*body)(void*);
  void* context;
  std::exception_ptr escaped;
};

// Kept out of line so that nothing of it lives in RunGuarded's frame across the jump.
__attribute__((noinline)) void CallCatching(Invocation* invocation) {
  try {
    invocation->body(invocation->context);
  } catch (...) {
    invocation->escaped = std::current_exception();
  }
}

}  // namespace

GuardOutcome RunGuarded(void (*body)(void* context), void* context) {
  if (tAltStack == nullptr) tAltStack = new char[kAltStackBytes];
  stack_t ours{};
  ours.ss_sp = tAltStack;
  ours.ss_size = kAltStackBytes;
  stack_t previousStack{};
  const bool stackSet = sigaltstack(&ours, &previousStack) == 0;

  struct sigaction action {};
  action.sa_sigaction = GuardHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  std::array<struct sigaction, kGuardedSignals.size()> previousActions{};
  for (std::size_t i = 0; i < kGuardedSignals.size(); ++i)
    sigaction(kGuardedSignals[i], &action, &previousActions[i]);

  GuardFrame frame;
  frame.previous = tInnermost;
  tInnermost = &frame;
  Invocation invocation{body, context, nullptr};

  // Nothing set between here and the jump back is read afterwards except through memory that
  // CallCatching writes on the normal path only. The saved mask is restored by the jump, so the
  // signal is no longer blocked once we are back.
  const int caught = sigsetjmp(frame.env, 1);
  if (caught == 0) CallCatching(&invocation);

  tInnermost = frame.previous;
  for (std::size_t i = 0; i < kGuardedSignals.size(); ++i)
    sigaction(kGuardedSignals[i], &previousActions[i], nullptr);
  if (stackSet) sigaltstack(&previousStack, nullptr);  // SS_DISABLE in it switches ours off
  return GuardOutcome{caught, caught == 0 ? invocation.escaped : nullptr};
}

const void* LastGuardFaultAddress() { return tFaultAddress; }

const char* GuardSignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "signal inconnu";
  }
}

const char* GuardSignalMeaning(int signal) {
  switch (signal) {
    case SIGSEGV: return "violation d'acc\xE8s m\xE9moire";
    case SIGBUS: return "erreur de bus (acc\xE8s m\xE9moire invalide)";
    case SIGFPE: return "erreur arithm\xE9tique";
    case SIGILL: return "instruction ill\xE9gale";
    default: return "erreur fatale";
  }
}

}  // namespace velnoris
