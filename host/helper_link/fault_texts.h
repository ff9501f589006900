#pragma once
// The user's texts (cp1252) for a call whose helper process ended or did not answer.
#include <cstdint>
#include <string>

#include "host/helper_link/helper_process.h"

namespace velnoris::isolation {

// "SIGSEGV", "SIGABRT", ... or "signal N".
std::string SignalName(int signal);
// The helper ended during `entry` of plug-in `file`: by a signal, by an exit, or it was killed
// after it stopped answering.
std::string HelperEndedText(const std::string& file, const std::string& entry, const HelperProcess::End& end);
// `entry` did not answer within timeoutMs; the helper was killed.
std::string NoAnswerText(const std::string& file, const std::string& entry, uint32_t timeoutMs);

// `entry` wrote past the buffer it was given and met the page without access behind it.
std::string OverrunText(const std::string& file, const std::string& entry, int signal);

}  // namespace velnoris::isolation
