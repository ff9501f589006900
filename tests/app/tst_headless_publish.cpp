// A headless station publishing to a real broker: a copy of the built program folder whose
// settings name the broker, a simulated capture, and a subscriber to the station's topics.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/paths.h"
#include "tests/app/process_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_broker.h"

namespace velnoris {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::ProcessRequest;
using test_support::ProcessResult;
using test_support::Received;
using test_support::TestBroker;
using test_support::TestSubscriber;
using test_support::WaitUntil;

// Short record windows: a two-second capture of the simulation (whose values leave the default
// limits all the time) changes alarms and writes records.
constexpr const char* kCaptureSettings =
    "[Capture]\nCaptureInterval=20\nChartInsertMarkerOnStartCapture=0\n"
    "[Chart]\nChartMaxPoints=20\nChartMaxPointsBeforeFirstAlarm=5\nChartMaxPointsAfterLastAlarm=5\n";

class HeadlessPublish : public ::testing::Test {
 protected:
  HeadlessPublish() { MakeProgramFolder(folder); }
  static void MakeProgramFolder(const test_support::TempFolder& into) {
    fs::copy_file(VELNORIS_BIN_DIR "/velnoris", into.Path() + "velnoris");
    fs::copy_file(VELNORIS_BIN_DIR "/velnoris-hwl-host", into.Path() + "velnoris-hwl-host");
    fs::copy_file(VELNORIS_BIN_DIR "/_Simulation.hwl", into.Path() + "_Simulation.hwl");
    fs::permissions(into.Path() + "velnoris", fs::perms::owner_all, fs::perm_options::add);
    std::ofstream(into.Path() + "portable");
  }
  std::string Program() const { return folder.Path() + "velnoris"; }
  static void WriteSettingsIn(const test_support::TempFolder& in, const std::string& publish) {
    std::ofstream(in.Path() + "velnoris.ini", std::ios::binary)
        << kCaptureSettings << "[HWInterface]\nPluginFileName=" << in.Path() << "_Simulation.hwl\n"
        << "[Publish]\n" << publish;
  }
  void WriteSettings(const std::string& publish) { WriteSettingsIn(folder, publish); }
  ProcessResult Run(std::vector<std::string> args, ProcessRequest request = {}) {
    return RunIn(folder, std::move(args), std::move(request));
  }
  static ProcessResult RunIn(const test_support::TempFolder& in, std::vector<std::string> args,
                             ProcessRequest request = {}) {
    request.program = in.Path() + "velnoris";
    request.args = std::move(args);
    request.unsetEnv.push_back("DISPLAY");
    request.unsetEnv.push_back("WAYLAND_DISPLAY");
    request.deadlineMs = 30000;
    ProcessResult result = test_support::RunProcess(request);
    EXPECT_FALSE(result.timedOut) << "still running after " << request.deadlineMs << " ms, killed";
    return result;
  }
  std::vector<std::string> RecordNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.Path() + "Records")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<json> On(const std::vector<Received>& messages, const std::string& topic) {
    std::vector<json> found;
    for (const Received& m : messages)
      if (m.topic == topic) found.push_back(json::parse(m.payload));
    return found;
  }
  test_support::TempFolder folder;
};

TEST_F(HeadlessPublish, AStationPublishesItsStatusSamplesAlarmsAndRecords) {
  TestBroker broker;
  ASSERT_TRUE(broker.Start());
  TestSubscriber subscriber(broker.Port(), "essai/poste1/#");
  ASSERT_TRUE(subscriber.WaitSubscribed());
  WriteSettings("Broker=" + broker.Address() + "\nTopic=essai/poste1\n");
  const ProcessResult result = Run({"--headless", "--seconds", "2"});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  // The clean stop's "offline" is the last status; everything before it has arrived by then.
  auto offlineSeen = [&] {
    const auto status = On(subscriber.Messages(), "essai/poste1/status");
    return !status.empty() && status.back()["state"] == "offline";
  };
  ASSERT_TRUE(WaitUntil(offlineSeen)) << result.err;
  const std::vector<Received> messages = subscriber.Messages();

  const std::vector<json> status = On(messages, "essai/poste1/status");
  ASSERT_GE(status.size(), 3u);  // online at the start, during the capture, after it; offline
  EXPECT_EQ(status.front()["state"], "online");
  EXPECT_EQ(status.front()["plugin"], "_Simulation");
  EXPECT_EQ(status.front()["interval_ms"], 20);
  EXPECT_TRUE(status.back().contains("time"));

  const std::vector<json> samples = On(messages, "essai/poste1/samples");
  ASSERT_FALSE(samples.empty());
  for (const json& s : samples) {
    // The inputs the simulation's defaults show: its first five analog and five digital ones.
    ASSERT_EQ(s["inputs"].size(), 10u) << s.dump();
    const int channels[] = {0, 1, 2, 3, 4, 64, 65, 66, 67, 68};
    for (std::size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(s["inputs"][i]["channel"], channels[i]);
      EXPECT_TRUE(s["inputs"][i]["value"].is_number());
    }
    EXPECT_EQ(s["inputs"][0]["caption"], "Simul. Entr\u00e9e anal. #001");
    EXPECT_EQ(std::string(s["time"]).size(), 29u) << s["time"];  // ISO 8601, ms, offset
  }

  const std::vector<json> alarms = On(messages, "essai/poste1/alarms");
  ASSERT_FALSE(alarms.empty());
  for (const json& a : alarms) EXPECT_TRUE(a["event"] == "start" || a["event"] == "end") << a.dump();

  // Every record file written was published, none twice.
  std::vector<std::string> published;
  for (const json& r : On(messages, "essai/poste1/records")) {
    published.push_back(r["name"]);
    EXPECT_GT(r["points"], 0);
    EXPECT_FALSE(r.contains("file"));
  }
  std::sort(published.begin(), published.end());
  EXPECT_FALSE(published.empty());
  EXPECT_EQ(published, RecordNames());
}

// The broker stopped and started again during a capture: the capture goes on, and no alarm or
// record message is lost: every record file is published, and each input's alarm changes still
// alternate start, end, start... from a start. Delivery is at least once: a message whose
// acknowledgement the broker's stop cut off is sent again after the reconnection, so a repeat
// (same input, same time, same event) counts once.
TEST_F(HeadlessPublish, ABrokerRestartDuringACaptureLosesNoAlarmOrRecord) {
  // The broker queues all the subscriber is sent (by default it drops past 1,000 waiting
  // messages, which the station's backlog of alarms passes after the restart).
  TestBroker broker("allow_anonymous true\nmax_queued_messages 0\n");
  ASSERT_TRUE(broker.Start());
  TestSubscriber subscriber(broker.Port(), "essai/poste3/#", "velnoris-test-restart");
  ASSERT_TRUE(subscriber.WaitSubscribed());
  WriteSettings("Broker=" + broker.Address() + "\nTopic=essai/poste3\n");
  ProcessRequest request;
  request.whenOutContains = "Acquisition en cours";
  bool restarted = false;
  request.action = [&](pid_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    broker.Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    restarted = broker.Start();
  };
  // Long enough after the restart for the station's next attempt (its delay has grown to a
  // few seconds by then) on a loaded machine, and for the backlog to go before the end.
  const ProcessResult result = Run({"--headless", "--seconds", "9"}, request);
  ASSERT_TRUE(restarted);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The clean stop's "offline" (with its time) comes after every durable message; the broker's
  // stop may have published the station's last will (without one) before.
  auto offlineSeen = [&] {
    const auto status = On(subscriber.Messages(), "essai/poste3/status");
    return !status.empty() && status.back()["state"] == "offline" && status.back().contains("time");
  };
  ASSERT_TRUE(WaitUntil(offlineSeen)) << result.err;
  const std::vector<Received> messages = subscriber.Messages();

  std::vector<std::string> published;
  for (const json& r : On(messages, "essai/poste3/records")) published.push_back(r["name"]);
  std::sort(published.begin(), published.end());
  published.erase(std::unique(published.begin(), published.end()), published.end());
  EXPECT_EQ(published, RecordNames()) << result.err << test_support::ReadBytes(broker.Folder().PathOf("broker.log"));
  EXPECT_GE(published.size(), 3u);

  std::map<int, std::string> last;
  std::set<std::string> seen;
  for (const json& a : On(messages, "essai/poste3/alarms")) {
    if (!seen.insert(a.dump()).second) continue;  // sent again after the reconnection
    const int channel = a["channel"];
    const std::string event = a["event"];
    const std::string expected = last[channel] == "start" ? "end" : "start";
    EXPECT_EQ(event, expected) << "channel " << channel << " at " << a["time"];
    last[channel] = event;
  }
  EXPECT_FALSE(last.empty());
}

// Two stations of one user on one host, their client ids left to the default: the broker keeps
// both connections (one id would make it drop the older one, whose last will then says
// "offline" while it runs), and each one's capture is published.
TEST_F(HeadlessPublish, TwoStationsOfOneUserOnOneHostKeepTheirConnections) {
  TestBroker broker;
  ASSERT_TRUE(broker.Start());
  TestSubscriber subscriber(broker.Port(), "essai/+/status", "velnoris-test-two");
  ASSERT_TRUE(subscriber.WaitSubscribed());
  test_support::TempFolder other;
  MakeProgramFolder(other);
  WriteSettings("Broker=" + broker.Address() + "\nTopic=essai/poste4\n");
  WriteSettingsIn(other, "Broker=" + broker.Address() + "\nTopic=essai/poste5\n");
  ProcessResult second;
  std::thread secondRun([&] { second = RunIn(other, {"--headless", "--seconds", "2"}); });
  const ProcessResult first = Run({"--headless", "--seconds", "2"});
  secondRun.join();
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(second.exitCode, 0) << second.err;
  auto bothEnded = [&] {
    int ended = 0;
    for (const Received& m : subscriber.Messages()) ended += json::parse(m.payload).contains("time") &&
                                                          json::parse(m.payload)["state"] == "offline";
    return ended == 2;
  };
  ASSERT_TRUE(WaitUntil(bothEnded));
  for (const char* station : {"essai/poste4/status", "essai/poste5/status"}) {
    const std::vector<json> status = On(subscriber.Messages(), station);
    ASSERT_GE(status.size(), 2u) << station;
    for (std::size_t i = 0; i + 1 < status.size(); ++i) EXPECT_EQ(status[i]["state"], "online") << station << " " << i;
    EXPECT_EQ(status.back()["state"], "offline");
    EXPECT_TRUE(status.back().contains("time")) << "the last will, not the clean stop: " << station;
  }
}

TEST_F(HeadlessPublish, AKilledStationIsMarkedOfflineByItsLastWill) {
  TestBroker broker;
  ASSERT_TRUE(broker.Start());
  TestSubscriber subscriber(broker.Port(), "essai/poste2/status");
  ASSERT_TRUE(subscriber.WaitSubscribed());
  WriteSettings("Broker=" + broker.Address() + "\nTopic=essai/poste2\n");
  ProcessRequest request;
  request.whenOutContains = "Acquisition en cours";
  bool onlineBeforeKill = false;
  request.action = [&](pid_t pid) {
    onlineBeforeKill = subscriber.WaitFor(1);
    ::kill(pid, SIGKILL);
  };
  Run({"--headless"}, request);  // no end of its own: only the kill ends it
  ASSERT_TRUE(onlineBeforeKill);
  auto offline = [&] {
    const auto payloads = subscriber.Payloads();
    return !payloads.empty() && json::parse(payloads.back())["state"] == "offline";
  };
  ASSERT_TRUE(WaitUntil(offline));
  const std::vector<Received> messages = subscriber.Messages();
  EXPECT_EQ(json::parse(messages.front().payload)["state"], "online");
  EXPECT_EQ(json::parse(messages.back().payload), json::parse(R"({"state":"offline"})"));  // the will: no time
}

}  // namespace
}  // namespace velnoris
