// The converter protocol of Miravel over a scripted port that fails exactly one chosen access,
// so that what follows a failure (stop, go on, report) can be seen register by register.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "plugins/common/port_access/port_access.h"
#include "plugins/common/port_access/port_layer.h"
#include "plugins/miravel/converter_protocol.h"

namespace hwl {
namespace {

constexpr uint16_t kCom1 = 0x3F8;

// Every access is counted (1, 2, ...); only access `failAt` raises a port fault. Writes that
// went through are recorded; the modem status register reads `status`.
class OneFaultBackend final : public PortBackend {
 public:
  struct Log {
    int accesses = 0;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
  };
  OneFaultBackend(int failAt, uint8_t status, Log& log)
      : failAt_(failAt), status_(status), log_(log) {}

  bool DriverReady() override { return true; }
  uint8_t Read(const PortRegister&) override {
    Count();
    return status_;
  }
  void Write(const PortRegister& reg, uint8_t value) override {
    Count();
    log_.writes.emplace_back(reg.address, value);
  }
  bool OpenSerialDevice(int) override { return false; }
  void CloseSerialDevice() override {}
  bool SerialDeviceHeld() const override { return false; }

 private:
  void Count() {
    if (++log_.accesses == failAt_) throw PortFault();
  }
  int failAt_;
  uint8_t status_;
  Log& log_;
};

class ConverterProtocolTest : public ::testing::Test {
 protected:
  void Install(int failAt, uint8_t status = 0x10) {
    detail::InstallBackend(std::make_unique<OneFaultBackend>(failAt, status, log_));
  }
  ~ConverterProtocolTest() override { detail::InstallBackend(nullptr); }  // before log_ goes

  ConverterLines lines_{kCom1, {}, {}, nullptr};
  OneFaultBackend::Log log_;
};

// Init (accesses 1-2), then the first break toggle: its line control write is access 3.
TEST_F(ConverterProtocolTest, ResetStopsAtTheFirstFailedWrite) {
  Install(3);
  EXPECT_FALSE(ResetConverter(lines_));
  EXPECT_EQ(log_.accesses, 3) << "no access after the failed write";
  EXPECT_EQ(log_.writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x3FB, 0x00}, {0x3FC, 0x03}}));
}

struct ScanFaultCase {
  const char* name;
  int failAt;  // the one access that faults
};

class ConverterScanFaultTest : public ConverterProtocolTest,
                               public ::testing::WithParamInterface<ScanFaultCase> {};

// A scan that missed one register access cannot be trusted: it reports failure, values untouched.
TEST_P(ConverterScanFaultTest, OneFaultedAccessFailsTheScan) {
  Install(GetParam().failAt);
  ConverterValues values;
  values.fill(-1.0);
  EXPECT_FALSE(ScanConverter(lines_, values));
  for (double v : values) EXPECT_EQ(v, -1.0);
}

// Per clock: LCR, MCR (address), LCR, MCR (clock high), MSR read, LCR, MCR (clock low).
INSTANTIATE_TEST_SUITE_P(
    Accesses, ConverterScanFaultTest,
    ::testing::Values(ScanFaultCase{"FirstAddressWrite", 1}, ScanFaultCase{"ClockHighWrite", 4},
                      ScanFaultCase{"DataRead", 5}, ScanFaultCase{"EndOfConversionRead", 71},
                      ScanFaultCase{"LastClockLowWrite", 14 * 71 - 1}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(ConverterProtocolTest, ScanWithoutFaultCompletes) {
  Install(0, 0x00);  // data line always 1, conversions always ended
  ConverterValues values;
  values.fill(-1.0);
  EXPECT_TRUE(ScanConverter(lines_, values));
  for (double v : values) EXPECT_EQ(v, 0.1023);
  EXPECT_EQ(log_.accesses, 14 * 71);
}

// One failed step write makes the line test report 0 although the restore went through, and
// every later step is still run.
TEST_F(ConverterProtocolTest, LineTestReportsAFailedStepAndRunsTheOthers) {
  Install(4);  // the modem control write of step 1 (DTR)
  lines_.outputs = {.dtr = true, .rts = true, .brk = false};
  EXPECT_FALSE(RunConverterLineTest(lines_));
  EXPECT_EQ(log_.accesses, 12);
  ASSERT_EQ(log_.writes.size(), 11u);
  EXPECT_EQ(log_.writes.back(), (std::pair<uint16_t, uint8_t>{0x3FC, 0x03}));  // restored
  EXPECT_TRUE((lines_.outputs == ModemOutputs{.dtr = true, .rts = true, .brk = false}));
}

}  // namespace
}  // namespace hwl
