#pragma once
// The quoted includes of a C or C++ source text: `#include "name"` at the start of a line
// (blanks allowed around the "#"). Angle includes name the system's and Qt's headers, which the
// build's own include paths keep apart, and are not returned.
#include <string>
#include <string_view>
#include <vector>

namespace velnoris::tools {

struct QuotedInclude {
  int line = 0;  // from 1
  std::string name;
};

std::vector<QuotedInclude> QuotedIncludes(std::string_view text);

}  // namespace velnoris::tools
