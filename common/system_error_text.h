#pragma once
// The reason a file could not be written, told to the user in the program's language: the
// system's own text may be in another language or encoding, so the usual causes of a failed
// write have French texts of their own, cp1252 (phrased for a file being created: ENOENT is
// the missing folder).
#include <string>

namespace velnoris {

// "le disque est plein", "le dossier n'existe pas"... for an errno value; a value without a
// text of its own gives "erreur système N".
std::string SystemErrorText(int errorNumber);

// `message` followed by " : " and the reason, then "."; `message` alone when errorNumber is 0
// (no system call failed: the reason is in the message already).
std::string WithSystemReason(const std::string& message, int errorNumber);

}  // namespace velnoris
