// The three line parsers of a data file, under both decimal separators.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/data_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace velnoris;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  for (char separator : {'.', ','}) {
    DataLine parsed;
    if (ParseDataLine(line, separator, parsed)) {
      // A point without a place in time or a finite value must never come out of a file.
      if (!std::isfinite(parsed.time) || !std::isfinite(parsed.value)) fuzz::Fail("non-finite data");
    }
  }
  ColorLine color;
  ParseColorLine(line, color);
  TitleLine title;
  if (ParseTitleLine(line, title)) {
    // Everything after the first "=" past the prefix, cut at the bound.
    const std::size_t eq = line.find('=', 6);
    if (eq == std::string_view::npos) fuzz::Fail("title without \"=\"");
    if (title.title != line.substr(eq + 1).substr(0, kMaxCaptionBytes)) fuzz::Fail("title");
  }
  return 0;
}
