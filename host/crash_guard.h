#pragma once
// Runs plug-in code so that a crash inside it (SIGSEGV, SIGBUS, SIGFPE, SIGILL, a stack overflow
// included) returns to the host instead of ending the process. Jumping out of a signal handler
// is best effort: the plug-in may have died in the middle of its own work, so the caller must
// treat the library as broken afterwards (PluginLibrary never calls it again).
#include <exception>

namespace velnoris {

struct GuardOutcome {
  int signal = 0;               // the signal that stopped the call; 0 when it returned
  std::exception_ptr escaped;   // a C++ exception that left the call, if any
};

// Calls body(context) with the guard's handlers installed and an alternate signal stack; the
// previous handlers and stack are restored before returning. Nested guarded calls on one thread
// are allowed (the innermost one catches).
GuardOutcome RunGuarded(void (*body)(void* context), void* context);

// The memory address the last crash caught on this thread concerned (the faulting access of a
// SIGSEGV or SIGBUS raised by the processor); null when the system gave none.
const void* LastGuardFaultAddress();

// "SIGSEGV", "SIGBUS", ... for the guarded signals, "signal inconnu" otherwise.
const char* GuardSignalName(int signal);
// The user's wording of what the signal means, cp1252.
const char* GuardSignalMeaning(int signal);

}  // namespace velnoris
