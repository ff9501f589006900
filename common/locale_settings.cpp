#include "common/locale_settings.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace velnoris {

char UserDecimalSeparator() {
  // A locale object of its own: the process locale (which Qt may set) stays untouched.
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  const char separator = (radix != nullptr && radix[0] == ',' && radix[1] == '\0') ? ',' : '.';
  freelocale(loc);
  return separator;
}

}  // namespace velnoris
