#pragma once
// The engine under test: a core on the scripted platform and the fake clock, a scripted plug-in,
// and a records folder of its own. Waiting advances the fake clock by what the loop asks for,
// so a capture runs without real time passing. A capture that runs past `maxTicks` is a fault
// of the code under test (a stop that never comes): it fails the test and is stopped, so the
// test ends at once instead of hanging.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "series/chart_series.h"
#include "engine/capture_loop.h"
#include "engine/core.h"
#include "tests/engine/support/scripted_plugin.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_folder.h"
#include "engine/series_plotting.h"

namespace velnoris::test_support {

struct EngineRig {
  FakePlatform platform;
  // 2024-03-05 12:00, a date whose record prefix is easy to read: 05_03_2024_.
  FakeClock clock{45356.5, 1000};
  Core core{platform, clock, '.'};
  TempFolder folder;
  std::shared_ptr<ScriptedPlugin> plugin;
  // Ticks counted by the loop's dispatch at step 2 of each tick.
  int ticks = 0;
  int maxTicks = 100000;
  // How long the records handed to the writer may take to reach the disk.
  std::chrono::milliseconds recordWriteLimit{2000};
  // Run from the dispatch at step 2 of tick n (1-based), and from the wait of tick n.
  std::function<void(int tick)> atDispatch;
  std::function<void(int tick)> atWait;

  explicit EngineRig(uint8_t analogCapacity = 4, uint8_t digitalCapacity = 4) {
    plugin = InstallScriptedPlugin(core, analogCapacity, digitalCapacity);
    core.paths.RecordsDir = folder.Path();
    core.recordWriter.LimitIdleWait(recordWriteLimit);
    platform.onProcessEvents = [this] {
      ++ticks;
      if (ticks > maxTicks) {
        if (ticks == maxTicks + 1) ADD_FAILURE() << "the capture ran past " << maxTicks << " ticks";
        ActCaptureStop(core);
        return;
      }
      if (atDispatch) atDispatch(ticks);
    };
    platform.onWait = [this](uint32_t ms) {
      clock.AdvanceMs(ms);
      if (atWait) atWait(ticks);
    };
  }

  // Shows exactly the given channels, all taking part in alarm detection.
  void ShowChannels(const std::vector<int>& channels) {
    for (auto& input : core.channels.Inputs) input.InputEnabled = 0;
    for (int c : channels) {
      TInput& input = core.channels.Inputs[static_cast<std::size_t>(c)];
      input.InputEnabled = 1;
      input.StartAlarmEnabled = 1;
    }
    ReinitSeries(core.series, core.channels, core.host.ActivePlugin, core.platform);
  }

  // Fails the test when the writer has not finished within the limit.
  bool WaitForRecords() {
    const bool idle = core.recordWriter.WaitIdleFor(recordWriteLimit);
    EXPECT_TRUE(idle) << "records still unwritten after " << recordWriteLimit.count() << " ms";
    return idle;
  }

  // Record files in the records folder, sorted by name, once the records handed to the
  // writer are on disk.
  std::vector<std::string> RecordFiles() {
    WaitForRecords();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace velnoris::test_support
