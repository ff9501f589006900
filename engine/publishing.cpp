#include "engine/publishing.h"

#include <pwd.h>
#include <unistd.h>

#include <array>

#include "common/bounded_read.h"
#include "common/paths.h"
#include "common/version.h"
#include "engine/capture_loop.h"
#include "engine/channel_model.h"
#include "engine/core.h"
#include "engine/outbox_sink.h"
#include "engine/publish_time.h"
#include "engine/record_writer.h"
#include "publish/broker_address.h"

namespace velnoris {
namespace {

constexpr uint32_t kLookEveryMs = 1000;

std::string HostName() {
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

std::string UserName() {
  if (const passwd* account = getpwuid(getuid()); account != nullptr && account->pw_name != nullptr)
    return account->pw_name;
  return {};
}

std::string PrefixOf(const TAppSettings& s) {
  return s.PublishTopic.empty() ? publish::DefaultTopicPrefix(HostName()) : s.PublishTopic;
}

publish::Message StatusMessage(const Core& core, std::string payload) {
  return {core.publishing.topics.status, std::move(payload), publish::Delivery::Durable, true};
}

std::string OnlinePayload(const Core& core) {
  publish::StationState state;
  if (core.host.ActivePlugin.Loaded)
    state.plugin = ExtractFileNameWithoutExt(core.host.ActivePlugin.PluginFileName);
  state.intervalMs = core.settings.CaptureInterval;
  state.capturing = core.capture.CaptureRunning;
  state.time = IsoTimeOfDays(core.clock.NowDays());
  state.version = ProgramVersion();
  return publish::OnlineStatus(state);
}

publish::InputName NameOf(const Core& core, int channel) {
  const TInput& input = core.channels.Inputs[static_cast<std::size_t>(channel)];
  return {channel, input.Caption, channel >= kFirstDigitalChannel};
}


void SetNote(Core& core, std::string note) {
  if (core.publishing.note == note) return;
  core.publishing.note = std::move(note);
  UpdateCaptureStatePanel(core.statusPanels, core.capture, core.continuousLog, core.publishing.note);
}

}  // namespace

std::string SpoolFileFor(const std::string& recordsDir, std::string_view prefix) {
  std::string records = recordsDir;
  while (!records.empty() && records.back() == '/') records.pop_back();
  std::string name = "Publish_";
  for (const char c : prefix) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.';
    name += plain ? c : '_';
  }
  return ExtractFilePath(records) + name + ".spool";
}

Publishing::~Publishing() {
  samples.Stop();
  if (sink) sink->Stop({topics.status, publish::OfflineStatus(""), publish::Delivery::Durable, true});
}

std::string DefaultTopicPrefixHere() { return publish::DefaultTopicPrefix(HostName()); }
std::string DefaultClientIdHere() { return publish::DefaultClientId(HostName(), UserName(), ::getpid()); }

std::string TestPublishConnection(const TAppSettings& settings, std::chrono::milliseconds deadline) {
  if (settings.PublishBroker.empty()) return "Aucun serveur MQTT n'est indiqué.";
  if (std::string problem = PublishSettingsProblem(settings); !problem.empty()) return problem;
  return publish::TestConnection(SessionOfSettings(settings), deadline);
}

std::string PublishSettingsProblem(const TAppSettings& s) {
  if (s.PublishBroker.empty()) return {};
  std::string reason;
  if (!publish::ParseBrokerAddress(s.PublishBroker, &reason)) return reason;
  return publish::TopicPrefixProblem(PrefixOf(s));
}

publish::SessionSettings SessionOfSettings(const TAppSettings& s) {
  publish::SessionSettings session;
  if (auto address = publish::ParseBrokerAddress(s.PublishBroker, nullptr)) session.broker = *address;
  session.clientId = s.PublishClientId.empty() ? DefaultClientIdHere() : s.PublishClientId;
  session.username = s.PublishUsername;
  session.passwordFile = s.PublishPasswordFile;
  session.caFile = s.PublishCaFile;
  session.willTopic = publish::TopicsUnder(PrefixOf(s)).status;
  session.willPayload = publish::OfflineStatus("");
  return session;
}

void StartPublishing(Core& core) {
  StopPublishing(core);
  if (core.settings.PublishBroker.empty()) return;
  if (const std::string problem = PublishSettingsProblem(core.settings); !problem.empty()) {
    core.platform.ShowMessage("La publication vers le serveur MQTT est d\xE9sactiv\xE9" "e : " + problem);
    return;
  }
  publish::OutboxLimits limits;
  limits.spoolFile = SpoolFileFor(core.paths.RecordsDir, PrefixOf(core.settings));
  StartPublishingTo(core, MakeOutboxSink(SessionOfSettings(core.settings), limits));
}

void StartPublishingTo(Core& core, std::unique_ptr<MessageSink> sink) {
  StopPublishing(core);
  Publishing& p = core.publishing;
  p.topics = publish::TopicsUnder(PrefixOf(core.settings));
  p.sampleEvery = std::max<int32_t>(core.settings.PublishSampleEvery, 1);
  p.recordFiles = core.settings.PublishRecordFiles;
  p.tick = 0;
  p.described.reset();
  p.problemSeen = p.droppedSeen = 0;
  p.sink = std::move(sink);
  p.samples.Start(p.sink.get(), p.topics.samples);
  PublishStatus(core);
}

void StopPublishing(Core& core) {
  Publishing& p = core.publishing;
  if (!p.sink) return;
  p.samples.Stop();
  p.sink->Stop(StatusMessage(core, publish::OfflineStatus(IsoTimeOfDays(core.clock.NowDays()))));
  p.sink.reset();
  SetNote(core, "");
}

void ApplyPublishSettings(Core& core, const TAppSettings& before) {
  const TAppSettings& s = core.settings;
  const bool same = s.PublishBroker == before.PublishBroker && s.PublishTopic == before.PublishTopic &&
                    s.PublishClientId == before.PublishClientId &&
                    s.PublishUsername == before.PublishUsername &&
                    s.PublishPasswordFile == before.PublishPasswordFile &&
                    s.PublishCaFile == before.PublishCaFile &&
                    s.PublishRecordFiles == before.PublishRecordFiles &&
                    s.PublishSampleEvery == before.PublishSampleEvery;
  if (same) {
    PublishStatus(core);
    return;
  }
  StartPublishing(core);
}

bool PublishingOn(const Core& core) { return core.publishing.sink != nullptr; }

void PublishStatus(Core& core) {
  Publishing& p = core.publishing;
  if (!p.sink) return;
  publish::Message status = StatusMessage(core, OnlinePayload(core));
  p.sink->SetStatusOnConnect(status);
  // Not connected: the connection sends the latest status when it comes, not every one of
  // the time between.
  if (p.sink->Stats().connected) p.sink->Post(std::move(status));
}

void BeginPublishingCapture(Core& core) {
  core.publishing.tick = 0;
  PublishStatus(core);
}

void EndPublishingCapture(Core& core) {
  if (!PublishingOn(core)) return;
  core.publishing.samples.WaitPosted();
  PublishStatus(core);
  LookAtPublishing(core);
}

void PublishTick(Core& core) {
  Publishing& p = core.publishing;
  if (!p.sink) return;
  LookAtPublishing(core);
  const uint32_t tick = p.tick++;
  if (tick % static_cast<uint32_t>(p.sampleEvery) != 0) return;

  // The shown inputs, and whether they are those the queue was told of (same channels, same
  // captions): a new description is made only when they changed.
  const ActiveRanges ranges = GetActiveRanges(core.host.ActivePlugin);
  const auto& inputs = core.channels.Inputs;
  double values[kChannelCount];
  int channels[kChannelCount];
  std::size_t count = 0;
  bool same = p.described != nullptr;
  for (int c = 0; c < kChannelCount; ++c) {
    const TInput& input = inputs[static_cast<std::size_t>(c)];
    if (!IsInputActive(c, ranges) || input.InputEnabled == 0) continue;
    if (same && (count >= p.described->size() || (*p.described)[count].channel != c ||
                 (*p.described)[count].caption != input.Caption))
      same = false;
    values[count] = c < kFirstDigitalChannel ? input.ActualValue : static_cast<double>(input.ActualState);
    channels[count++] = c;
  }
  if (!same || count != p.described->size()) {
    auto names = std::make_shared<std::vector<publish::InputName>>();
    names->reserve(count);
    for (std::size_t i = 0; i < count; ++i) names->push_back(NameOf(core, channels[i]));
    p.described = names;
    p.samples.Describe(std::move(names));
  }
  p.samples.Push(core.capture.SampleTime, values, count);
}

void PublishAlarmChange(Core& core, int channel, bool start) {
  Publishing& p = core.publishing;
  if (!p.sink) return;
  const TInput& input = core.channels.Inputs[static_cast<std::size_t>(channel)];
  publish::AlarmChange change;
  change.start = start;
  change.input = NameOf(core, channel);
  change.value = channel < kFirstDigitalChannel ? input.ActualValue : static_cast<double>(input.ActualState);
  change.time = IsoTimeOfDays(core.capture.SampleTime);
  p.sink->Post({p.topics.alarms, publish::AlarmPayload(change), publish::Delivery::Durable, false});
}

void PublishRecord(Core& core, const RecordOutcome& outcome) {
  Publishing& p = core.publishing;
  if (!p.sink) return;
  publish::RecordWritten record;
  record.path = outcome.path;
  record.points = outcome.points;
  if (outcome.points > 0) {
    record.start = IsoTimeOfDays(outcome.firstTime);
    record.end = IsoTimeOfDays(outcome.lastTime);
  }
  // The inputs as the file names them (a caption may have changed since).
  for (const ShownInput& input : outcome.shown)
    record.inputs.push_back({input.channel, input.caption, input.channel >= kFirstDigitalChannel});
  if (p.recordFiles && outcome.fileBytes) record.fileBytes = &*outcome.fileBytes;
  p.sink->Post({p.topics.records, publish::RecordPayload(record), publish::Delivery::Durable, false});
}

void LookAtPublishing(Core& core) {
  Publishing& p = core.publishing;
  if (!p.sink) return;
  const uint32_t now = core.clock.TickMs();
  if (p.lastLookMs != 0 && now - p.lastLookMs < kLookEveryMs) return;
  p.lastLookMs = now == 0 ? 1 : now;
  uint64_t sequence = 0;
  const std::string problem = p.sink->Problem(&sequence);
  const uint64_t dropped = p.sink->Stats().droppedSamples + p.samples.Dropped();
  if (sequence == p.problemSeen && dropped == p.droppedSeen) return;
  p.problemSeen = sequence;
  p.droppedSeen = dropped;
  std::string note;
  if (!problem.empty()) note = problem;
  if (dropped > 0) {
    if (!note.empty() && note.back() == '.') note.pop_back();  // the sentence goes on
    if (!note.empty()) note += ", ";
    note += std::to_string(dropped) + " mesure(s) non publi\xE9" "e(s)";
  }
  SetNote(core, note.empty() ? std::string() : " - publication : " + note);
}

const std::string& PublishingNote(const Core& core) { return core.publishing.note; }

}  // namespace velnoris
