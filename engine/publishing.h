#pragma once
// Publishing to an MQTT broker, seen from the engine: started after the plug-in at start-up
// (window and headless alike) when [Publish] names a broker, stopped at the closing step with a
// clean "offline" status. The capture tick hands the shown inputs' values to the sample queue
// (thinned to every n-th tick), each alarm change and each record written goes out as a durable
// message, and the connection's trouble is noted in the capture-state panel, never in a box,
// never stopping the capture.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/message_sink.h"
#include "engine/sample_queue.h"
#include "publish/payloads.h"
#include "publish/topics.h"

namespace velnoris {

struct Core;
struct TAppSettings;
struct RecordOutcome;

struct Publishing {
  Publishing() = default;
  ~Publishing();  // the queue, then the sink stop: "offline" goes out
  Publishing(const Publishing&) = delete;
  Publishing& operator=(const Publishing&) = delete;

  std::unique_ptr<MessageSink> sink;  // null: publishing is off
  SampleQueue samples;
  publish::StationTopics topics;
  int32_t sampleEvery = 1;
  bool recordFiles = false;
  uint32_t tick = 0;  // ticks since the capture started, for the thinning
  // The shown inputs the queue was last told of, and their channels, to see a change cheaply.
  std::shared_ptr<const std::vector<publish::InputName>> described;
  // What the capture-state panel says of the publisher, and when it was last looked at.
  std::string note;
  uint64_t problemSeen = 0;
  uint64_t droppedSeen = 0;
  uint32_t lastLookMs = 0;
};

// The file where durable messages wait for the broker beyond the outbox's memory: beside the
// records folder, one per topic prefix ("Publish_usine_poste7.spool"), so that two stations
// of one installation (a window and a headless run) never append to one file.
std::string SpoolFileFor(const std::string& recordsDir, std::string_view prefix);

// Why [Publish] cannot be used (a broker address or a topic prefix refused), cp1252; empty when
// it can, or when it names no broker.
std::string PublishSettingsProblem(const TAppSettings& settings);
// The session the settings describe, with the defaults of this host and user.
publish::SessionSettings SessionOfSettings(const TAppSettings& settings);
// The prefix and client id used when the settings leave them empty (this host, this user).
std::string DefaultTopicPrefixHere();
std::string DefaultClientIdHere();
// The options dialog's "Tester la connexion": one login with the settings as edited, within
// `deadline`. Empty when the broker accepted it, else the reason (cp1252). Blocks: run it off
// the user-interface thread.
std::string TestPublishConnection(const TAppSettings& settings, std::chrono::milliseconds deadline);

// At start-up and after the options dialog: publishing as the settings say. A problem in the
// settings is told once in a message and publishing stays off; the capture is never affected.
void StartPublishing(Core& core);
// The same with a sink of the caller's (tests); topics and thinning from the settings.
void StartPublishingTo(Core& core, std::unique_ptr<MessageSink> sink);
// After the options dialog: publishing started anew when its settings changed (`before` holds
// the settings of before), otherwise the status tells the plug-in and interval now in use.
void ApplyPublishSettings(Core& core, const TAppSettings& before);
// The final "offline" status, then the connection ends.
void StopPublishing(Core& core);
bool PublishingOn(const Core& core);

// The retained "online" status with the plug-in, the interval and whether a capture runs: at the
// start, at each connection and at each start and end of a capture.
void PublishStatus(Core& core);
// At the start of a capture: the thinning starts again with its first tick.
void BeginPublishingCapture(Core& core);
// At the end of a capture: what is queued is posted, the status says it ended.
void EndPublishingCapture(Core& core);
// One tick, after the inputs were read: the shown inputs' values (a digital one's state).
void PublishTick(Core& core);
// An input's alarm latch changed: start (into alarm) or end.
void PublishAlarmChange(Core& core, int channel, bool start);
// A record written (its outcome as the writer gives it back).
void PublishRecord(Core& core, const RecordOutcome& outcome);
// Looks at the connection at most once a second: the panel note follows its problems and the
// samples it dropped. Called by the tick and by the window's timer.
void LookAtPublishing(Core& core);
// " - publication : ..." while there is something to say, for the capture-state panel.
const std::string& PublishingNote(const Core& core);

}  // namespace velnoris
