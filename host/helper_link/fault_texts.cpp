/*
 * Builds the sentence shown to the user when a plug-in call is lost with its helper process. The
 * caller picks the builder by what happened: the helper ended, the time ran out, or a buffer was
 * overrun. HelperEndedText then chooses its wording from the recorded wait status. Signal wording
 * and durations come from small shared functions, and no state is kept between calls.
 */
#include "host/helper_link/fault_texts.h"

#include <signal.h>
#include <string.h>
#include <sys/wait.h>

#include "host/crash_guard.h"

namespace velnoris::isolation {
namespace {

// Adds signals that the crash guard does not handle; the rest fall through to its wording, which
// ends in a general "erreur fatale".
std::string Meaning(int signal) {
  switch (signal) {
    case SIGABRT: return "abandon du programme";
    case SIGKILL: return "arr\xEAt forc\xE9";
    case SIGTERM: return "demande d'arr\xEAt";
    default: return GuardSignalMeaning(signal);
  }
}

// Whole seconds are shortened: 5000 gives "5 s", while 1500 stays "1500 ms".
std::string Duration(uint32_t ms) {
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms) + " ms";
}

}  // namespace

std::string SignalName(int signal) {
  // The library returns the name without its prefix ("SEGV"), or null for a number it does not
  // know.
  const char* abbreviation = sigabbrev_np(signal);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

std::string HelperEndedText(const std::string& file, const std::string& entry, const HelperProcess::End& end) {
  const std::string stopped = "; son processus a \xE9t\xE9 arr\xEAt\xE9.";
  // Must come before the signal test: a helper killed by Finish has a SIGKILL status, which would
  // otherwise be reported as the plug-in's own fatal error.
  if (end.killed || !end.known)
    return "Le plugin " + file + " ne r\xE9pond plus (fonction " + entry + ") " + stopped;
  if (WIFSIGNALED(end.status)) {
    const int signal = WTERMSIG(end.status);
    return "Le plugin " + file + " a provoqu\xE9 une erreur fatale dans la fonction " + entry + " : " +
           Meaning(signal) + " (" + SignalName(signal) + "), son processus s'est arr\xEAt\xE9.";
  }
  const int code = WIFEXITED(end.status) ? WEXITSTATUS(end.status) : -1;
  return "Le plugin " + file + " a mis fin \xE0 son processus dans la fonction " + entry +
         " (code de sortie " + std::to_string(code) + ").";
}

std::string NoAnswerText(const std::string& file, const std::string& entry, uint32_t timeoutMs) {
  return "Le plugin " + file + " ne r\xE9pond plus : la fonction " + entry + " n'a pas r\xE9pondu en " +
         Duration(timeoutMs) + " ; son processus a \xE9t\xE9 arr\xEAt\xE9.";
}

std::string OverrunText(const std::string& file, const std::string& entry, int signal) {
  return "Le plugin " + file + " a provoqu\xE9 une erreur fatale dans la fonction " + entry +
         " : il a \xE9" "crit au-del\xE0 du tampon que le programme lui a fourni (" + SignalName(signal) +
         "), son processus a \xE9t\xE9 arr\xEAt\xE9.";
}

}  // namespace velnoris::isolation
