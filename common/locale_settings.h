#pragma once

namespace velnoris {

// The decimal point of the user's numeric locale (LC_NUMERIC, LC_ALL, LANG), read without
// changing the process locale. '.' or ','; anything else reads as '.'.
char UserDecimalSeparator();

}  // namespace velnoris
