/*
 * Routes register accesses to port models held in this process. Each access is counted first, then
 * reaches the parallel or serial model chosen by the register's kind and index, and is logged last
 * with the value read or written.
 */
#include "plugins/common/emulator/emulator_backend.h"

#include <chrono>

#include "plugins/common/port_access/port_fault.h"

namespace hwl {
namespace {

SerialAdcModel::Clock SecondsSinceNow() {
  const auto start = std::chrono::steady_clock::now();
  return [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
}

}  // namespace

EmulatorBackend::EmulatorBackend(const EmulatorConfig& config, SerialAdcModel::Clock clock)
    : lpt_{ParallelPortModel(config.lptStatus), ParallelPortModel(config.lptStatus)},
      faultAfter_(config.faultAfterAccesses),
      comAvailable_(config.comAvailable),
      log_(config.logFile) {
  // The four serial ports copy this one clock, so their sine inputs share a start time and stay in
  // phase.
  if (!clock) clock = SecondsSinceNow();
  for (auto& port : com_) {
    std::unique_ptr<SerialAdcModel> adc;
    if (config.comAdc)
      adc = std::make_unique<SerialAdcModel>(config.adcInputs, config.adcBusyReads, clock);
    port = std::make_unique<SerialPortModel>(config.comModemStatus, std::move(adc));
  }
}

void EmulatorBackend::CountAccess() {
  ++accesses_;
  // With faultAfter_ at 3, accesses 1 and 2 pass and the third and all later ones throw; 0 or less
  // disables this. Throwing here, before the model is touched, leaves a faulted access without
  // effect or log line.
  if (faultAfter_ > 0 && accesses_ >= faultAfter_) throw PortFault();
}

uint8_t EmulatorBackend::Read(const PortRegister& reg) {
  CountAccess();
  const uint8_t value = reg.kind == PortKind::Serial ? com_[reg.index]->Read(reg.offset)
                                                     : lpt_[reg.index].Read(reg.offset);
  log_.Add('R', reg.address, value);
  return value;
}

void EmulatorBackend::Write(const PortRegister& reg, uint8_t value) {
  CountAccess();
  if (reg.kind == PortKind::Serial) {
    com_[reg.index]->Write(reg.offset, value);
  } else {
    lpt_[reg.index].Write(reg.offset, value);
  }
  log_.Add('W', reg.address, value);
}

bool EmulatorBackend::OpenSerialDevice(int comIndex) {
  // Dropped first, so a refused open leaves no device held, not even the earlier one.
  heldCom_ = -1;
  if (!comAvailable_ || comIndex < 0 || comIndex > 3) return false;
  heldCom_ = comIndex;
  return true;
}

}  // namespace hwl
