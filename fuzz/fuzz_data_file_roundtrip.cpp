// What the writer writes, the reader reads back: shown inputs with their captions, colours and
// points (analog values to 3 decimals, digital states exactly), each input back in its lane.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "series/chart_series.h"
#include "fuzz/fuzz_support.h"
#include "engine/series_plotting.h"

namespace {

using namespace velnoris;

struct Shown {
  int channel = 0;
  int lane = 0;
  std::string caption;
  uint32_t color = 0;
};

// The caption as a title line carries it back: CR and LF become spaces, cut at the bound.
std::string ReadBackCaption(std::string caption) {
  for (char& c : caption) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return caption.substr(0, kMaxCaptionBytes);
}

void Check(bool ok, const char* what) {
  if (!ok) fuzz::Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const char separator = in.ConsumeBool() ? ',' : '.';
  fuzz::FuzzCore written(separator);
  Core& a = written.core;

  // Which inputs are shown, highest channel first as the lanes count.
  std::array<bool, kChannelCount> shown{};
  const int shownCount = in.ConsumeIntegralInRange(0, 12);
  for (int i = 0; i < shownCount; ++i) shown[in.ConsumeIntegralInRange<std::size_t>(0, 127)] = true;
  std::vector<Shown> inputs;
  int lane = 0;
  for (int n = kChannelCount - 1; n >= 0; --n) {
    if (!shown[static_cast<std::size_t>(n)]) continue;
    Shown s{n, ++lane, in.ConsumeRandomLengthString(1500), in.ConsumeIntegral<uint32_t>()};
    TInput& input = a.channels.Inputs[static_cast<std::size_t>(n)];
    input.InputEnabled = 1;
    input.Caption = s.caption;
    input.LineColor = s.color;
    a.series[n].Visible = true;
    inputs.push_back(s);
  }
  // Every shown input gets at least one point, so that reading gives it the same lane.
  for (const Shown& s : inputs) {
    const int points = in.ConsumeIntegralInRange(1, 20);
    for (int i = 0; i < points; ++i) {
      const double time = in.ConsumeFloatingPointInRange<double>(0.0, 2958465.0);
      if (s.channel < kFirstDigitalChannel) {
        PlotAnalogPoint(a.series, a.channels, s.channel, s.lane, in.ConsumeFloatingPointInRange<double>(-1e9, 1e9), time);
      } else {
        PlotDigitalPoint(a.series, a.channels, s.channel, s.lane, in.ConsumeIntegralInRange<uint8_t>(0, 127), time);
      }
    }
  }

  const std::string bytes = fuzz::WriteDataBytes(a);
  fuzz::FuzzCore read(separator);
  Core& b = read.core;
  fuzz::ReadDataBytes(b, bytes, true);

  std::array<bool, kChannelCount> checked{};
  for (const Shown& s : inputs) {
    checked[static_cast<std::size_t>(s.channel)] = true;
    const TInput& input = b.channels.Inputs[static_cast<std::size_t>(s.channel)];
    Check(input.Caption == ReadBackCaption(s.caption), "caption");
    Check(input.LineColor == s.color, "colour");
    const series::Series& before = a.series[s.channel];
    const series::Series& after = b.series[s.channel];
    Check(after.Visible, "shown");
    Check(after.Count() == before.Count(), "point count");
    for (std::size_t i = 0; i < after.Count(); ++i) {
      const series::SeriesPoint& p = before.Point(i);
      const series::SeriesPoint& q = after.Point(i);
      Check(std::fabs(q.x - p.x) <= 1e-9 * std::fmax(1.0, std::fabs(p.x)), "time");
      const double wrote = p.y - s.lane;
      const double readBack = q.y - s.lane;
      if (s.channel < kFirstDigitalChannel) {
        Check(std::fabs(readBack - wrote) <= 0.0005 + 1e-9 * std::fabs(wrote), "analog value");
      } else {
        Check(readBack == wrote, "digital level");
      }
    }
  }
  for (int n = 0; n < kChannelCount; ++n) {
    if (!checked[static_cast<std::size_t>(n)]) Check(b.series[n].Count() == 0, "points of a hidden input");
  }
  return 0;
}
