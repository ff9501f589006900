#include "host/crash_guard.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>

namespace velnoris {
namespace {

constexpr std::array<int, 4> kGuardedSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The alternate stack the handler runs on, so that a plug-in that overflows its stack is caught
// too. Large enough for the handler, whatever the platform's minimum is; one inaccessible page
// below it turns an overflow of the handler itself into a plain crash.
constexpr std::size_t kAltStackBytes = 256 * 1024;

struct GuardFrame {
  sigjmp_buf env;
  GuardFrame* previous = nullptr;
};

// The innermost guarded call of this thread, and whether the thread is set up. A signal handler
// can reach nothing but such variables, which is why they live outside Core. Both are trivially
// destructible on purpose: a thread_local with a destructor registers it through the dynamic
// loader's lock, which a crash inside a library's initialisation leaves taken.
thread_local GuardFrame* tInnermost = nullptr;
thread_local const void* tFaultAddress = nullptr;
thread_local bool tThreadReady = false;

// Process-wide, written once before the guard's handlers go in: what each guarded signal did
// before, for signals that arrive outside any guarded call.
std::array<struct sigaction, kGuardedSignals.size()> gPrevious{};
pthread_once_t gInstallOnce = PTHREAD_ONCE_INIT;
pthread_key_t gStackKey;
bool gStackKeyMade = false;
std::atomic<std::size_t> gStacksInUse{0};

std::size_t PageBytes() {
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

// What the signal would have done without the guard. A signal the kernel raised for a fault
// cannot be ignored (the kernel ends the process instead), one sent by a process can.
void PassOn(int sig, siginfo_t* info, void* context) {
  std::size_t i = 0;
  while (i + 1 < kGuardedSignals.size() && kGuardedSignals[i] != sig) ++i;
  const struct sigaction& previous = gPrevious[i];
  if (previous.sa_handler == SIG_IGN) {
    if (info != nullptr && info->si_code <= 0) return;
  } else if (previous.sa_handler != SIG_DFL) {
    if ((previous.sa_flags & SA_SIGINFO) != 0) previous.sa_sigaction(sig, info, context);
    else previous.sa_handler(sig);
    return;
  }
  // The default action: the signal stays blocked until this handler returns, then ends the
  // process as usual (a fault that recurs on return would do the same).
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, &fallback, nullptr);
  raise(sig);
}

extern "C" void GuardHandler(int sig, siginfo_t* info, void* context) {
  GuardFrame* frame = tInnermost;
  if (frame == nullptr) {
    PassOn(sig, info, context);
    return;
  }
  // Only a fault the processor raised carries an address; a signal sent by kill() does not.
  tFaultAddress = (info != nullptr && info->si_code > 0) ? info->si_addr : nullptr;
  siglongjmp(frame->env, sig);
}

// Runs at the end of a thread that set up its stack, from the thread library's clean-up of
// thread-specific data, after the thread's own code (and any guarded call) is over. That
// clean-up takes no lock of the loader and allocates nothing, so it is safe even when a crash in
// a library's initialisation left the loader's lock taken. The stack is switched off before it
// is unmapped, so no late signal can land on freed memory; a thread that put another stack in
// place meanwhile keeps that one.
extern "C" void FreeThreadStack(void* base) {
  const std::size_t page = PageBytes();
  char* const stack = static_cast<char*>(base) + page;
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0) return;  // cannot tell: leave it mapped
  if (current.ss_sp == stack && (current.ss_flags & SS_DISABLE) == 0) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    if (sigaltstack(&off, nullptr) != 0) return;  // still in use: leave it mapped
  }
  munmap(base, page + kAltStackBytes);
  gStacksInUse.fetch_sub(1, std::memory_order_relaxed);
}

void InstallHandlers() {
  gStackKeyMade = pthread_key_create(&gStackKey, FreeThreadStack) == 0;
  for (std::size_t i = 0; i < kGuardedSignals.size(); ++i)
    sigaction(kGuardedSignals[i], nullptr, &gPrevious[i]);
  struct sigaction action {};
  action.sa_sigaction = GuardHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : kGuardedSignals) sigaction(sig, &action, nullptr);
}

// Once per thread, at its first guarded call: the handlers (once per process) and an alternate
// stack, unless the thread already has one of its own. Without a stack (no memory) the guard
// still catches everything but a stack overflow.
void PrepareThread() {
  pthread_once(&gInstallOnce, InstallHandlers);
  tThreadReady = true;
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
  const std::size_t page = PageBytes();
  void* base = mmap(nullptr, page + kAltStackBytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) return;
  mprotect(base, page, PROT_NONE);
  stack_t ours{};
  ours.ss_sp = static_cast<char*>(base) + page;
  ours.ss_size = kAltStackBytes;
  if (sigaltstack(&ours, nullptr) != 0) {
    munmap(base, page + kAltStackBytes);
    return;
  }
  gStacksInUse.fetch_add(1, std::memory_order_relaxed);
  // Without the key the stack lives as long as the process, as it would for the main thread.
  if (gStackKeyMade) pthread_setspecific(gStackKey, base);
}

// After a jump out of the handler the caught signal is still blocked (the jump does not restore
// the signal mask, which would cost a system call on every guarded call).
void UnblockGuardedSignals() {
  sigset_t guarded;
  sigemptyset(&guarded);
  for (int sig : kGuardedSignals) sigaddset(&guarded, sig);
  pthread_sigmask(SIG_UNBLOCK, &guarded, nullptr);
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
  if (!tThreadReady) PrepareThread();
  GuardFrame frame;
  frame.previous = tInnermost;
  tInnermost = &frame;
  Invocation invocation{body, context, nullptr};

  // Nothing set between here and the jump back is read afterwards except through memory that
  // CallCatching writes on the normal path only.
  const int caught = sigsetjmp(frame.env, 0);
  if (caught == 0) CallCatching(&invocation);
  else UnblockGuardedSignals();

  tInnermost = frame.previous;
  return GuardOutcome{caught, caught == 0 ? invocation.escaped : nullptr};
}

const void* LastGuardFaultAddress() { return tFaultAddress; }

std::size_t GuardStacksInUse() { return gStacksInUse.load(std::memory_order_relaxed); }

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
