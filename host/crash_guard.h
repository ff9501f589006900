#pragma once
// Runs plug-in code so that a crash inside it (SIGSEGV, SIGBUS, SIGFPE, SIGILL, a stack overflow
// included) returns to the host instead of ending the process. Jumping out of a signal handler
// is best effort: the plug-in may have died in the middle of its own work, so the caller must
// treat the library as broken afterwards (PluginLibrary never calls it again).
#include <cstddef>
#include <exception>

namespace velnoris {

struct GuardOutcome {
  int signal = 0;               // the signal that stopped the call; 0 when it returned
  std::exception_ptr escaped;   // a C++ exception that left the call, if any
};

// Calls body(context) so that a crash inside it returns here. The first guarded call of the
// process installs the guard's handlers for good; the first one of each thread gives the thread
// an alternate signal stack (unless it has one already), freed when the thread ends. A later
// call costs a sigsetjmp and a thread-local pointer, no system call. A guarded signal outside
// any guarded call does what it did before the guard: the handler installed before it runs, or
// the default action ends the process. Handlers installed for these signals after the first
// guarded call replace the guard. Nested guarded calls on one thread are allowed (the innermost
// one catches).
GuardOutcome RunGuarded(void (*body)(void* context), void* context);

// The memory address the last crash caught on this thread concerned (the faulting access of a
// SIGSEGV or SIGBUS raised by the processor); null when the system gave none.
const void* LastGuardFaultAddress();

// Alternate stacks the guard allocated for threads that are still running.
std::size_t GuardStacksInUse();

// "SIGSEGV", "SIGBUS", ... for the guarded signals, "signal inconnu" otherwise.
const char* GuardSignalName(int signal);
// The user's wording of what the signal means, cp1252.
const char* GuardSignalMeaning(int signal);

}  // namespace velnoris
