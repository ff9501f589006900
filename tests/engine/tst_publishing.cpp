// The engine's side of publishing, with a sink that records what it is given: the shown inputs'
// samples of every n-th tick, the alarm changes and the records as durable messages, the status
// around a capture and at the end, the connection's trouble in the panel (never a box, never a
// stopped capture), and settings that cannot be used.
#include "engine/publishing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/paths.h"
#include "engine/capture_loop.h"
#include "engine/core.h"
#include "publish/payloads.h"
#include "tests/engine/support/engine_rig.h"
#include "tests/support/temp_folder.h"

namespace velnoris {
namespace {

using nlohmann::json;
using test_support::EngineRig;

// Stands in for the broker connection and keeps what the engine posts, so that captures can be
// checked message by message. A test sets the plug-in's values in onRead, starts publishing with
// this sink, and runs a capture that stops itself after a given number of ticks. It then reads the
// recorded messages back by topic and compares their JSON with the values and sample times of
// those ticks. The record lives in a State owned by the fixture, because the engine owns the sink
// and destroys it. A mutex guards that State in the sink's methods.
class RecordingSink final : public MessageSink {
 public:
  // It outlives each sink, and several sinks may use it in turn: what was posted before a stop is
  // still there after the next Start, so counts run on unless a test clears them.
  struct State {
    std::mutex mutex;
    std::vector<publish::Message> posted;
    std::vector<publish::Message> stopped;  // the final status given to Stop
    std::optional<publish::Message> onConnect;
    std::string problem;
    // The tests raise it with each change of problem, clearing included, so that an emptied text
    // also counts as news.
    uint64_t sequence = 0;
    uint64_t dropped = 0;
    bool connected = true;
  };
  explicit RecordingSink(State& state) : state_(state) {}
  // Accepts everything, even while connected is false. A message missing from posted was therefore
  // held back by the engine, not refused here.
  bool Post(publish::Message&& message) override {
    std::lock_guard lock(state_.mutex);
    state_.posted.push_back(std::move(message));
    return true;
  }
  // Kept apart from posted, so the final "offline" is not counted among the statuses sent while
  // publishing runs.
  void Stop(publish::Message&& finalStatus) override {
    std::lock_guard lock(state_.mutex);
    state_.stopped.push_back(std::move(finalStatus));
  }
  publish::OutboxStats Stats() const override {
    std::lock_guard lock(state_.mutex);
    publish::OutboxStats stats;
    stats.droppedSamples = state_.dropped;
    stats.connected = state_.connected;
    return stats;
  }
  // Only the latest one is kept, since a reconnection needs the present state and not the earlier
  // ones.
  void SetStatusOnConnect(publish::Message message) override {
    std::lock_guard lock(state_.mutex);
    state_.onConnect = std::move(message);
  }
  // The sequence and the text are read under one lock, so the caller never gets a new number with
  // an old text.
  std::string Problem(uint64_t* sequence) const override {
    std::lock_guard lock(state_.mutex);
    *sequence = state_.sequence;
    return state_.problem;
  }

 private:
  State& state_;
};

// Prepares a rig with three shown inputs, 0 and 2 analog and 64 the first digital, and usable
// publishing settings. Channel 1 stays hidden, so that a test can show it is left out.
class PublishingTest : public ::testing::Test {
 protected:
  PublishingTest() {
    setenv("TZ", "UTC0", 1);  // the offsets of the times are "+00:00"
    // The C library takes up the changed TZ only here; without it the local times could keep the
    // machine's own offset.
    tzset();
    rig.ShowChannels({0, 2, 64});
    // One byte for the accented letter, as the application holds its texts. The payloads are JSON
    // and need UTF-8, so the tests expect \xC3\xA9 there.
    core.channels.Inputs[0].Caption = "Temp\xE9rature";
    core.channels.Inputs[2].Caption = "Pression";
    core.channels.Inputs[64].Caption = "Porte";
    core.settings.CaptureInterval = 1000;
    core.settings.PublishBroker = "mqtt://127.0.0.1:1";
    core.settings.PublishTopic = "usine/poste7";
  }
  // The engine takes ownership of the sink; the fixture keeps only the State, which stays readable
  // once publishing has stopped.
  void Start() { StartPublishingTo(core, std::make_unique<RecordingSink>(sink)); }
  // Runs a whole capture before returning. The stop is asked for from inside tick number ticks, so
  // the value must be at least 1, and that last tick is still published.
  void Capture(int ticks) {
    rig.ticks = 0;
    sampleTimes.clear();
    // Installed only if the test has not set its own hook. With a hook of its own sampleTimes
    // stays empty, and TimeOfTick would throw.
    if (!rig.atWait) rig.atWait = [this](int) { sampleTimes.push_back(core.capture.SampleTime); };
    rig.atDispatch = [this, ticks](int tick) {
      // The test's hook runs before the stop, so what it changes at the last tick still takes
      // effect.
      if (onDispatch) onDispatch(tick);
      if (tick == ticks) ActCaptureStop(core);
    };
    ActCaptureStart(core);
  }
  // Parses each payload, so a message that is not valid JSON throws and fails the test. MessagesOn
  // keeps the whole message, for checks of delivery and retain.
  std::vector<json> On(const std::string& topic) {
    std::lock_guard lock(sink.mutex);
    std::vector<json> found;
    for (const publish::Message& m : sink.posted)
      if (m.topic == topic) found.push_back(json::parse(m.payload));
    return found;
  }
  std::vector<publish::Message> MessagesOn(const std::string& topic) {
    std::lock_guard lock(sink.mutex);
    std::vector<publish::Message> found;
    for (const publish::Message& m : sink.posted)
      if (m.topic == topic) found.push_back(m);
    return found;
  }

  // The published time of the sample time of tick n (1-based), as the ticks took them.
  std::string TimeOfTick(int n) const {
    // Ticks count from 1 and the vector from 0: tick 4 is sampleTimes[3]. at() throws for a tick
    // that never ran.
    return publish::IsoTime(LocalDateTimeFromDays(sampleTimes.at(static_cast<std::size_t>(n - 1))), 0);
  }

  RecordingSink::State sink;  // before the core: the core's end stops the sink, which records it
  EngineRig rig;
  Core& core = rig.core;
  std::vector<double> sampleTimes;
  std::function<void(int)> onDispatch;
};

TEST_F(PublishingTest, ShownInputsOfEveryNthTickWithTheirCaptionsAndTimes) {
  core.settings.PublishSampleEvery = 3;
  // Each value depends on the number of the read, so a sample taken from the wrong tick is
  // noticed: read 4 gives 6.0, -4 and 0.
  rig.plugin->onRead = [this](int read) {
    rig.plugin->analog[0] = read * 1.5;
    rig.plugin->analog[1] = 99;  // not shown
    rig.plugin->analog[2] = -read;
    rig.plugin->digital[0] = static_cast<hwl_flag>(read % 2);
  };
  // The caption changed by the user during the capture is in the samples from then on.
  onDispatch = [this](int tick) {
    // The sample of tick 4 is already expected with the new caption, so captions have to be read
    // when the sample is built, not when the capture starts.
    if (tick == 4) core.channels.Inputs[2].Caption = "Pression cuve";
  };
  Start();
  Capture(7);

  const std::vector<publish::Message> samples = MessagesOn("usine/poste7/samples");
  // The first tick is always sent, then every third one: 1, 1 + 3 = 4 and 4 + 3 = 7.
  ASSERT_EQ(samples.size(), 3u);  // ticks 1, 4 and 7
  for (const publish::Message& m : samples) {
    EXPECT_EQ(m.delivery, publish::Delivery::Sample);
    EXPECT_FALSE(m.retain);
  }
  struct Expected {
    int tick;
    double a0, a2;
    int d0;
    const char* caption2;
  };
  const Expected expected[] = {{1, 1.5, -1, 1, "Pression"},
                               {4, 6.0, -4, 0, "Pression cuve"},
                               {7, 10.5, -7, 1, "Pression cuve"}};
  // The first 20 characters end at the point after the seconds; the fraction is left open.
  EXPECT_EQ(TimeOfTick(1).substr(0, 20), "2024-03-05T12:00:00.");
  const std::vector<json> got = On("usine/poste7/samples");
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Expected& e = expected[i];
    EXPECT_EQ(got[i]["time"], TimeOfTick(e.tick));
    // Three inputs and not four: the 99 on channel 1 must not appear, even though it lies between
    // two shown channels.
    ASSERT_EQ(got[i]["inputs"].size(), 3u);
    EXPECT_EQ(got[i]["inputs"][0], (json{{"channel", 0}, {"caption", "Temp\xC3\xA9rature"}, {"value", e.a0}}));
    EXPECT_EQ(got[i]["inputs"][1], (json{{"channel", 2}, {"caption", e.caption2}, {"value", e.a2}}));
    EXPECT_EQ(got[i]["inputs"][2], (json{{"channel", 64}, {"caption", "Porte"}, {"value", e.d0}}));
  }
}

TEST_F(PublishingTest, AlarmStartsAndEndsAreDurableAndInOrder) {
  TInput& a0 = core.channels.Inputs[0];
  a0.MinLimit = 0;
  a0.MaxLimit = 10;
  // The nominal state is on, so a 0 on channel 64 is the alarm. Channel 2 gets no start alarm,
  // which leaves messages from the two channels under test only.
  core.channels.Inputs[64].NominalStateIsOn = 1;
  core.channels.Inputs[2].StartAlarmEnabled = 0;
  // Against the limits 0 to 10, channel 0 starts at tick 2 with 12, stays in alarm at 13 without a
  // second message, and ends at tick 4 with 4. Channel 64 reads 1, 1, 0, 0, 1: it starts at tick 3
  // and ends at tick 5.
  const double values[] = {5, 12, 13, 4, 4};
  const hwl_flag states[] = {1, 1, 0, 0, 1};
  // Reads count from 1, hence read - 1. Both arrays hold five values, so the capture below must
  // not run for more than five ticks.
  rig.plugin->onRead = [&](int read) {
    rig.plugin->analog[0] = values[read - 1];
    rig.plugin->digital[0] = states[read - 1];
  };
  Start();
  Capture(5);

  const std::vector<publish::Message> alarms = MessagesOn("usine/poste7/alarms");
  ASSERT_EQ(alarms.size(), 4u);
  for (const publish::Message& m : alarms) EXPECT_EQ(m.delivery, publish::Delivery::Durable);
  const std::vector<json> got = On("usine/poste7/alarms");
  struct Expected {
    const char* event;
    int channel;
    double value;
    int tick;
  };
  // The end of an alarm carries the value that ended it, 4 and 1 here, not the one that set it
  // off.
  const Expected expected[] = {{"start", 0, 12, 2}, {"start", 64, 0, 3}, {"end", 0, 4, 4}, {"end", 64, 1, 5}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i]["event"], expected[i].event);
    EXPECT_EQ(got[i]["channel"], expected[i].channel);
    EXPECT_EQ(got[i]["value"], expected[i].value);
    EXPECT_EQ(got[i]["time"], TimeOfTick(expected[i].tick));
  }
  EXPECT_EQ(got[0]["caption"], "Temp\xC3\xA9rature");
}

// A record written: its name, span, inputs and samples; the file itself, in base64, only when the
// settings ask for it.
TEST_F(PublishingTest, EachRecordWrittenWithTheFileWhenAsked) {
  core.settings.ChartMaxPoints = 6;
  core.settings.ChartMaxPointsBeforeFirstAlarm = 2;
  core.settings.ChartMaxPointsAfterLastAlarm = 2;
  core.channels.Inputs[0].MaxLimit = 10;
  core.channels.Inputs[64].NominalStateIsOn = 0;
  // The single peak follows rig.ticks, which Capture sets back to 0, so both rounds raise their
  // alarm at the same tick.
  rig.plugin->onRead = [&](int) { rig.plugin->analog[0] = rig.ticks == 3 ? 50 : 1; };
  for (const bool withFile : {false, true}) {
    SCOPED_TRACE(withFile);
    core.settings.PublishRecordFiles = withFile;
    {
      // The inner block frees the mutex before Start, which posts a status and so locks the same
      // mutex; holding it that long would deadlock.
      std::lock_guard lock(sink.mutex);
      sink.posted.clear();
    }
    Start();
    Capture(8);
    const std::vector<std::string> files = rig.RecordFiles();
    const std::vector<publish::Message> records = MessagesOn("usine/poste7/records");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].delivery, publish::Delivery::Durable);
    const json record = json::parse(records[0].payload);
    const std::string name = record["name"];
    // The folder still holds the record of the first round during the second, so the name is
    // looked up in the list instead of being compared with a single file.
    EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
    EXPECT_EQ(record["path"], rig.folder.Path() + name);
    EXPECT_EQ(record["inputs"], json::parse(R"([{"channel":0,"caption":"Temp\u00e9rature"},)"
                                            R"({"channel":2,"caption":"Pression"},{"channel":64,"caption":"Porte"}])"));
    // As many points as the file has data lines for each of its three inputs, one second apart.
    const std::string bytes = test_support::ReadBytes(rig.folder.Path() + name);
    std::size_t dataLines = 0;
    for (std::size_t at = 0; at < bytes.size();) {
      // find returns npos when the last line has no line feed; the minimum brings that back to the
      // end of the text, so the line is still counted and the loop ends.
      const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
      const std::string_view line(bytes.data() + at, end - at);
      // Header lines are told by their prefixes, and lines of up to two characters count as blank;
      // the rest is data.
      if (!line.starts_with("VELNORIS") && !line.starts_with("COLOR_") && !line.starts_with("TITLE_") &&
          line.size() > 2)
        ++dataLines;
      at = end + 1;
    }
    const std::size_t points = record["points"];
    // One point gives one data line per input, so 5 points of three inputs would be 15 lines.
    EXPECT_EQ(points * 3, dataLines);
    EXPECT_GE(points, 2u);
    const std::string start = record["start"], end = record["end"];
    // Both times have the same form and offset, so comparing them as text also compares them in
    // time.
    EXPECT_LT(start, end);
    EXPECT_EQ(record.contains("file"), withFile);
    if (withFile) {
      EXPECT_EQ(record["file"]["data"], publish::Base64(bytes));
      EXPECT_EQ(record["file"]["size"], bytes.size());
      EXPECT_EQ(record["file"]["encoding"], "base64");
    }
    StopPublishing(core);
  }
}

TEST_F(PublishingTest, StatusOnlineAtTheStartAroundACaptureAndOfflineAtTheEnd) {
  Start();
  Capture(2);
  StopPublishing(core);
  const std::vector<publish::Message> status = MessagesOn("usine/poste7/status");
  ASSERT_EQ(status.size(), 3u);
  // Start posts the first status, the start of the capture the second, its end the third. The
  // offline status is not a fourth: it goes through Stop.
  const bool capturing[] = {false, true, false};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(status[i].retain);
    EXPECT_EQ(status[i].delivery, publish::Delivery::Durable);
    const json s = json::parse(status[i].payload);
    EXPECT_EQ(s["state"], "online");
    EXPECT_EQ(s["capturing"], capturing[i]);
    EXPECT_EQ(s["interval_ms"], 1000);
    EXPECT_EQ(s["plugin"], ExtractFileNameWithoutExt(core.host.ActivePlugin.PluginFileName));
  }
  ASSERT_TRUE(sink.onConnect);  // a reconnection says what the last status said
  EXPECT_EQ(sink.onConnect->payload, status[2].payload);
  ASSERT_EQ(sink.stopped.size(), 1u);
  EXPECT_EQ(sink.stopped[0].topic, "usine/poste7/status");
  EXPECT_TRUE(sink.stopped[0].retain);
  const json offline = json::parse(sink.stopped[0].payload);
  EXPECT_EQ(offline["state"], "offline");
  EXPECT_TRUE(offline.contains("time"));
  EXPECT_FALSE(PublishingOn(core));
  EXPECT_EQ(SessionOfSettings(core.settings).willTopic, "usine/poste7/status");
  // The broker sends the will itself when the connection is lost, with a text fixed at connection,
  // so it has no time, unlike the offline status of a proper stop.
  EXPECT_EQ(SessionOfSettings(core.settings).willPayload, R"({"state":"offline"})");

  // While the connection is down only the latest status waits for it: no backlog of them.
  sink.connected = false;
  Start();
  Capture(2);
  // The three are still those of the first run. The second run posted none and only replaced the
  // status for the next connection, whose last version says that no capture runs.
  EXPECT_EQ(MessagesOn("usine/poste7/status").size(), 3u);
  EXPECT_EQ(json::parse(sink.onConnect->payload)["capturing"], false);
  StopPublishing(core);
}

// The broker's trouble reaches the capture-state panel, with the samples it dropped; the capture
// runs every tick, no box is shown, and the note goes once the connection works again.
TEST_F(PublishingTest, TroubleIsNotedInThePanelAndNeverStopsTheCapture) {
  Start();
  onDispatch = [this](int tick) {
    std::lock_guard lock(sink.mutex);
    if (tick == 2) {
      sink.problem = "Le broker mqtt://127.0.0.1:1 est injoignable.";
      ++sink.sequence;
    }
    // Drops grow by one at each tick from the second on, so after tick n there are n - 1: 2 after
    // tick 3, 6 after tick 7.
    if (tick >= 2) ++sink.dropped;
    if (tick == 6) {
      sink.problem.clear();
      ++sink.sequence;
    }
  };
  std::vector<std::string> panels;
  // Set before Capture, which then leaves this hook in place instead of its own.
  rig.atWait = [&](int) { panels.push_back(core.StatusPanelText(StatusPanel::CaptureState)); };

  Capture(8);
  EXPECT_EQ(rig.ticks, 8);
  ASSERT_EQ(panels.size(), 8u);
  EXPECT_EQ(panels[0], "Acquisition en cours (Stop = F10)...");
  // panels[i] shows the state after tick i + 1, so index 2 has the two drops of ticks 2 and 3. The
  // full stop of the problem's text gives way to a comma when a count follows.
  EXPECT_EQ(panels[2], "Acquisition en cours (Stop = F10)... - publication : Le broker mqtt://127.0.0.1:1 est "
                       "injoignable, 2 mesure(s) non publi\xE9" "e(s)");
  // The problem was cleared at tick 6, so only the count is left in the note after tick 7.
  EXPECT_EQ(panels[6], "Acquisition en cours (Stop = F10)... - publication : 6 mesure(s) non publi\xE9" "e(s)");
  EXPECT_TRUE(rig.platform.messages.empty());
  EXPECT_TRUE(rig.platform.errorBoxes.empty());
}

TEST_F(PublishingTest, SettingsThatCannotBeUsedLeavePublishingOffWithOneMessage) {
  struct Case {
    const char* broker;
    const char* topic;
    const char* says;
  };
  // Each row gives a word that the reason has to contain: the expected scheme, then the wildcards,
  // the reserved topics and the empty level, which a topic prefix may not have.
  const Case cases[] = {{"http://broker:1883", "usine", "mqtt://"},
                        {"mqtt://broker", "usine/#", "jokers"},
                        {"mqtt://broker", "$SYS/usine", "r\xE9serv\xE9s"},
                        {"mqtt://broker", "usine//poste", "niveau vide"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    rig.platform.messages.clear();
    core.settings.PublishBroker = c.broker;
    core.settings.PublishTopic = c.topic;
    // Goes through StartPublishing and not the recording sink, because the checking of the
    // settings is what is tested here.
    StartPublishing(core);
    EXPECT_FALSE(PublishingOn(core));
    ASSERT_EQ(rig.platform.messages.size(), 1u);
    EXPECT_NE(rig.platform.messages[0].find("La publication vers le serveur MQTT est d\xE9sactiv\xE9" "e : "),
              std::string::npos);
    EXPECT_NE(rig.platform.messages[0].find(c.says), std::string::npos) << rig.platform.messages[0];
  }
  // No broker: off, and nothing to say.
  rig.platform.messages.clear();
  core.settings.PublishBroker = "";
  StartPublishing(core);
  EXPECT_FALSE(PublishingOn(core));
  EXPECT_TRUE(rig.platform.messages.empty());
}

// OK in the options dialog: the same publishing settings keep the connection and tell the new
// interval in the status; emptied broker settings end it with a clean "offline".
TEST_F(PublishingTest, OptionsFollowedByTheStatusOrAnEndOfPublishing) {
  Start();
  // A copy taken before the change: ApplyPublishSettings compares it with the current settings to
  // choose between keeping the connection and ending it.
  TAppSettings before = core.settings;
  core.settings.CaptureInterval = 250;
  ApplyPublishSettings(core, before);
  ASSERT_TRUE(PublishingOn(core));
  const std::vector<json> status = On("usine/poste7/status");
  // One status from Start and one for the new interval. A restarted connection would have shown as
  // a final status in stopped, which has to be empty.
  ASSERT_EQ(status.size(), 2u);
  EXPECT_EQ(status.back()["interval_ms"], 250);
  EXPECT_TRUE(sink.stopped.empty());

  before = core.settings;
  core.settings.PublishBroker = "";
  ApplyPublishSettings(core, before);
  EXPECT_FALSE(PublishingOn(core));
  ASSERT_EQ(sink.stopped.size(), 1u);
  EXPECT_EQ(json::parse(sink.stopped[0].payload)["state"], "offline");
  EXPECT_TRUE(rig.platform.messages.empty());
}

// The file goes into the parent of the records folder, with or without a final slash. In the
// prefix, letters, digits, '-' and '.' stay, while a slash or an accented byte becomes '_'. So
// "../x" turns into ".._x", a plain file name that cannot lead out of the folder.
TEST(PublishingSpool, OneFilePerPrefixBesideTheRecordsFolder) {
  struct Case {
    const char* records;
    const char* prefix;
    const char* spool;
  };
  const Case cases[] = {{"/srv/velnoris/Records/", "usine/poste7", "/srv/velnoris/Publish_usine_poste7.spool"},
                        {"/srv/velnoris/Records", "velnoris/h\xF4te-1.a", "/srv/velnoris/Publish_velnoris_h_te-1.a.spool"},
                        {"/p/Records/", "../x", "/p/Publish_.._x.spool"}};
  for (const Case& c : cases) EXPECT_EQ(SpoolFileFor(c.records, c.prefix), c.spool) << c.prefix;
}

}  // namespace
}  // namespace velnoris
