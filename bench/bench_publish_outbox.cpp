// What handing a message to the outbox costs the caller (the capture tick): Post with a broker
// connected, and with none (the sample is dropped at once). Goal: a few microseconds at most.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

#include "publish/outbox.h"
#include "tests/support/test_broker.h"

namespace velnoris {
namespace {

using namespace std::chrono_literals;

// One tick's samples for ten inputs, about the size of a real payload.
const std::string kPayload =
    "{\"time\":\"2027-01-04T19:50:00.125\",\"samples\":[" +
    std::string(10 * 48, 'x') + "]}";

publish::SessionSettings SettingsFor(int port) {
  publish::SessionSettings settings;
  settings.broker.host = "127.0.0.1";
  settings.broker.port = port;
  settings.clientId = "bench-outbox";
  return settings;
}

void PostSamples(benchmark::State& state, publish::Outbox& outbox) {
  uint64_t refused = 0;
  for (auto _ : state) {
    publish::Message message{"velnoris/bench/samples", kPayload, publish::Delivery::Sample};
    refused += outbox.Post(std::move(message)) ? 0 : 1;
  }
  state.counters["refused"] = benchmark::Counter(static_cast<double>(refused),
                                                 benchmark::Counter::kAvgIterations);
}

// An outbox connected to `broker` (started here), or null with the benchmark told why.
std::unique_ptr<publish::Outbox> ConnectedOutbox(benchmark::State& state,
                                                 test_support::TestBroker& broker) {
  if (!broker.Start()) {
    state.SkipWithError("the broker did not start");
    return nullptr;
  }
  auto outbox = std::make_unique<publish::Outbox>(SettingsFor(broker.Port()),
                                                  publish::OutboxLimits{}, nullptr);
  if (!test_support::WaitUntil([&] { return outbox->Stats().connected; })) {
    state.SkipWithError("no connection");
    return nullptr;
  }
  return outbox;
}

// Back to back, far faster than any capture: the inbox fills and most samples are refused
// (counted), so this is mostly the refusing path's cost.
void BM_PostSampleConnected(benchmark::State& state) {
  test_support::TestBroker broker;
  const auto connected = ConnectedOutbox(state, broker);
  if (!connected) return;
  publish::Outbox& outbox = *connected;
  PostSamples(state, outbox);
  outbox.Stop(2s, publish::Message{});
}
BENCHMARK(BM_PostSampleConnected);

// As a capture posts: each sample finds the previous one sent, and is accepted.
void BM_PostSampleAtTheCapturesPace(benchmark::State& state) {
  test_support::TestBroker broker;
  const auto connected = ConnectedOutbox(state, broker);
  if (!connected) return;
  publish::Outbox& outbox = *connected;
  uint64_t refused = 0;
  for (auto _ : state) {
    const uint64_t before = outbox.Stats().sent;
    publish::Message message{"velnoris/bench/samples", kPayload, publish::Delivery::Sample};
    // Only the post is timed (by hand): the wait for its delivery is not the caller's.
    const auto start = std::chrono::steady_clock::now();
    refused += outbox.Post(std::move(message)) ? 0 : 1;
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    test_support::WaitUntil([&] { return outbox.Stats().sent > before; }, 1000ms);
  }
  state.counters["refused"] = benchmark::Counter(static_cast<double>(refused),
                                                 benchmark::Counter::kAvgIterations);
  outbox.Stop(2s, publish::Message{});
}
BENCHMARK(BM_PostSampleAtTheCapturesPace)->Iterations(300)->UseManualTime();

// No connection: the sample is refused at once.
void BM_PostSampleNoBroker(benchmark::State& state) {
  publish::Outbox outbox(SettingsFor(test_support::FreeLoopbackPort()), publish::OutboxLimits{},
                         nullptr);
  PostSamples(state, outbox);
  outbox.Stop(100ms, publish::Message{});
}
BENCHMARK(BM_PostSampleNoBroker);

void BM_PostDurableConnected(benchmark::State& state) {
  test_support::TestBroker broker;
  const auto connected = ConnectedOutbox(state, broker);
  if (!connected) return;
  publish::Outbox& outbox = *connected;
  for (auto _ : state) {
    publish::Message message{"velnoris/bench/alarms", kPayload, publish::Delivery::Durable};
    benchmark::DoNotOptimize(outbox.Post(std::move(message)));
  }
  outbox.Stop(2s, publish::Message{});
}
BENCHMARK(BM_PostDurableConnected)->Iterations(5000);

}  // namespace
}  // namespace velnoris

BENCHMARK_MAIN();
