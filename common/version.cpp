/*
 * Supplies the version as a string literal, which callers must not free.
 */
#include "common/version.h"

namespace velnoris {

const char* ProgramVersion() { return "2.0.0.7"; }

}  // namespace velnoris
