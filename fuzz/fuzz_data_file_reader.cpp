// The data-file reader on any bytes: Open into an empty chart, then Insert of the same bytes
// over what was read; the points stay in time order and the captions within their bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace velnoris;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  {
    // Either separator, chosen by the input so that each run costs one pass.
    fuzz::FuzzCore f(size % 2 == 0 ? '.' : ',');
    fuzz::ReadDataBytes(f.core, bytes, true);
    fuzz::ReadDataBytes(f.core, bytes, false);
    for (int n = 0; n < series::kSeriesCount; ++n) {
      const series::Series& series = f.core.series[n];
      if (f.core.channels.Inputs[static_cast<std::size_t>(n)].Caption.size() > kMaxCaptionBytes)
        fuzz::Fail("caption above the bound");
      for (std::size_t i = 1; i < series.Count(); ++i) {
        if (series.Point(i).x < series.Point(i - 1).x) fuzz::Fail("points out of time order");
      }
    }
  }
  return 0;
}
