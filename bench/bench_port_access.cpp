// One scan of the serial converter as the serial ADC plug-in makes it: 14 transfers of 10
// clocks, each clock three line-control/modem-control write pairs and one modem-status read,
// 980 register accesses through PortWriteByte/PortReadByte. Goal: under 1 microsecond of layer
// time per access ("s/access" below).
#include <benchmark/benchmark.h>
#include <sys/ioctl.h>

#include <memory>

#include "plugins/common/emulator/emulator_backend.h"
#include "plugins/common/port_access/device_backend.h"
#include "plugins/common/port_access/port_access.h"
#include "plugins/common/port_access/port_layer.h"

namespace {

constexpr uint16_t kCom1 = 0x3F8;
constexpr int kAccessesPerScan = 980;

void WriteLines(bool dtr, bool rts) {
  hwl::PortWriteByte(kCom1 + 3, 0x00);
  hwl::PortWriteByte(kCom1 + 4, static_cast<uint8_t>((dtr ? 1 : 0) | (rts ? 2 : 0)));
}

int Scan() {
  int sum = 0;
  for (int t = 0; t <= 13; ++t) {
    for (int c = 1; c <= 10; ++c) {
      const bool bit = c <= 4 && ((t >> (4 - c)) & 1) != 0;
      WriteLines(true, !bit);
      WriteLines(false, !bit);
      if ((hwl::PortReadByte(kCom1 + 6) & 0x10) == 0) sum += 1 << (10 - c);
      WriteLines(true, !bit);
    }
  }
  return sum;
}

// System calls that do nothing: the modem lines read as all clear.
class NullIoctlLayer final : public hwl::IoctlLayer {
 public:
  int Open(const std::string&, int) override { return 3; }
  int Close(int) override { return 0; }
  int Ioctl(int, unsigned long request, void* arg) override {
    if (request == TIOCMGET) *static_cast<int*>(arg) = 0;
    return 0;
  }
  int Flock(int, int) override { return 0; }
  bool Exists(const std::string&) override { return true; }
};

void Report(benchmark::State& state) {
  state.counters["access"] = benchmark::Counter(
      kAccessesPerScan, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  hwl::detail::InstallBackend(nullptr);
}

void BM_EmulatorConverterScan(benchmark::State& state) {
  hwl::EmulatorConfig config;
  config.comAdc = true;
  config.adcBusyReads = 0;
  for (int i = 0; i < hwl::kAdcInputCount; ++i) config.adcInputs[i].code = 100 * i;
  hwl::detail::InstallBackend(std::make_unique<hwl::EmulatorBackend>(config));
  for (auto _ : state) benchmark::DoNotOptimize(Scan());
  Report(state);
}
BENCHMARK(BM_EmulatorConverterScan);

void BM_DevicesConverterScan(benchmark::State& state) {
  static NullIoctlLayer os;
  hwl::detail::InstallBackend(std::make_unique<hwl::DeviceBackend>(hwl::PortsConfig{}, os));
  for (auto _ : state) benchmark::DoNotOptimize(Scan());
  Report(state);
}
BENCHMARK(BM_DevicesConverterScan);

// The parallel status read of the status-line plug-ins, one access per scan.
void BM_EmulatorParallelStatusRead(benchmark::State& state) {
  hwl::detail::InstallBackend(std::make_unique<hwl::EmulatorBackend>(hwl::EmulatorConfig{}));
  for (auto _ : state) benchmark::DoNotOptimize(hwl::PortReadByte(0x379));
  hwl::detail::InstallBackend(nullptr);
}
BENCHMARK(BM_EmulatorParallelStatusRead);

}  // namespace

BENCHMARK_MAIN();
