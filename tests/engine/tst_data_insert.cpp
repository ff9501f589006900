// Insert of many data files at once: the chart ends exactly as when the same files are merged
// one by one (points, order on equal times, lanes, colours, captions), whatever the order the
// dialog gives them in.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "engine/data_commands.h"
#include "engine/data_files.h"
#include "tests/engine/support/engine_rig.h"

namespace velnoris {
namespace {

using test_support::EngineRig;

// File k: channels 0, 3 and 70 (70 from file 5 on), 20 points each over one minute of its own;
// every fourth file starts at the same time as the one before (equal times from two files).
std::string FileText(int k) {
  std::string text = "VELNORIS VER 2.0\r\nCOLOR_  3=" + std::to_string(1000 + k) + "\r\nTITLE_  3=Fichier " +
                     std::to_string(k) + "\r\n";
  const double start = 45000.0 + (k - (k % 4 == 0 && k > 0 ? 1 : 0)) / 1440.0;
  for (int channel : {70, 3, 0}) {
    if (channel == 70 && k < 5) continue;
    for (int i = 0; i < 20; ++i) {
      text += std::to_string(channel) + ";" + FormatFixed18(start + i * 3 / 86400.0, 15, '.') + ";" +
              FormatFixed18(k + i / 100.0, 3, '.') + ";\r\n";
    }
  }
  return text;
}

struct Chart {
  std::vector<std::vector<series::SeriesPoint>> points;
  std::vector<std::string> captions;
  std::vector<uint32_t> colors;
  bool operator==(const Chart&) const = default;
};

Chart ChartOf(const Core& core) {
  Chart c;
  for (int n = 0; n < kChannelCount; ++n) {
    std::vector<series::SeriesPoint> p;
    for (std::size_t i = 0; i < core.series[n].Count(); ++i) p.push_back(core.series[n].Point(i));
    c.points.push_back(p);
    c.captions.push_back(core.channels.Inputs[static_cast<std::size_t>(n)].Caption);
    c.colors.push_back(core.channels.Inputs[static_cast<std::size_t>(n)].LineColor);
  }
  return c;
}

TEST(DataInsertTest, ManyFilesAtOnceGiveWhatMergingThemOneByOneGives) {
  EngineRig rig(64, 64);
  std::vector<std::string> files;
  for (int k = 0; k < 60; ++k) {
    files.push_back(rig.folder.PathOf("f" + std::to_string(k) + ".dat"));
    ASSERT_TRUE(test_support::WriteBytes(files.back(), FileText(k)));
  }
  for (unsigned seed : {1u, 2u, 3u}) {
    std::vector<std::string> order = files;
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    if (seed == 1) std::reverse(order.begin(), order.end());

    EngineRig one(64, 64);
    for (const std::string& f : order) {
      one.platform.openChoices.push_back({f});
      ActDataInsert(one.core);
    }
    EngineRig all(64, 64);
    all.platform.openChoices.push_back(order);
    ActDataInsert(all.core);

    const Chart expected = ChartOf(one.core);
    EXPECT_EQ(expected.points[0].size(), 60u * 20);
    EXPECT_TRUE(std::is_sorted(expected.points[3].begin(), expected.points[3].end(),
                               [](const series::SeriesPoint& a, const series::SeriesPoint& b) { return a.x < b.x; }));
    EXPECT_TRUE(ChartOf(all.core) == expected) << "seed " << seed;
    EXPECT_EQ(all.core.documents.DataFileName, kNewDataFileName);
    EXPECT_TRUE(all.core.documents.DataModified);
  }
}

}  // namespace
}  // namespace velnoris
