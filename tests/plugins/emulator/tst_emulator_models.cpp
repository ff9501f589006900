/*
 * Checks the register models of the parallel and serial ports, and the serial converter behind the
 * latter, without the backend around them. Most converter cases run the plug-in's bit sequence
 * through Transfer(), which reaches the model by port reads and writes alone. The converter is one
 * step behind: a transfer sends an address and returns the code converted for the address before
 * it. Expected values therefore belong to the previous call, and a case often needs one extra
 * transfer to fetch its last result.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "adc_transfer.h"
#include "plugins/common/emulator/parallel_port_model.h"
#include "plugins/common/emulator/serial_adc_model.h"
#include "plugins/common/emulator/serial_port_model.h"

namespace hwl {
namespace {

using test::RegisterPort;
using test::Transfer;
using test::WriteLines;

TEST(ParallelPortModel, StatusShowsThePeripheralAndOutputsReadBack) {
  ParallelPortModel port(0x87);
  EXPECT_EQ(port.Read(1), 0x87);
  EXPECT_EQ(port.Read(0), 0x00);
  EXPECT_EQ(port.Read(2), 0x00);
  port.Write(0, 0xA5);
  port.Write(2, 0x0B);
  port.Write(1, 0x00);  // the status register is an input
  EXPECT_EQ(port.Read(0), 0xA5);
  EXPECT_EQ(port.Read(2), 0x0B);
  EXPECT_EQ(port.Read(1), 0x87);
}

// Without a converter attached, break, DTR and RTS may change and the modem status still reads as
// configured.
TEST(SerialPortModel, PlainLinesShowTheConfiguredModemStatus) {
  SerialPortModel port(0x30, nullptr);
  EXPECT_EQ(port.Read(6), 0x30);
  port.Write(3, 0x40);
  port.Write(4, 0x03);
  port.Write(6, 0xFF);  // modem status is an input
  port.Write(7, 0x5A);  // scratch register
  EXPECT_EQ(port.Read(3), 0x40);
  EXPECT_EQ(port.Read(4), 0x03);
  EXPECT_EQ(port.Read(6), 0x30);
  EXPECT_EQ(port.Read(7), 0x5A);
  EXPECT_EQ(port.Read(5), 0x60);  // transmitter empty
}

// The converter on port registers, inputs 0..10 at distinct codes, no busy reads unless told.
class ConverterTest : public ::testing::Test {
 protected:
  // Builds a fresh port and converter. The register functions go through port_ at call time, so a
  // case may call this again to start over with other settings.
  void Make(int busyReads, SerialAdcModel::Clock clock = {}) {
    std::array<AdcInputSource, kAdcInputCount> in{};
    for (int i = 0; i < kAdcInputCount; ++i) in[static_cast<std::size_t>(i)].code = Code(i);
    in[7].code = 0x2AA;  // alternating bits 1010101010
    in[8].code = 0x155;  // 0101010101
    port_ = std::make_unique<SerialPortModel>(
        0x00, std::make_unique<SerialAdcModel>(in, busyReads, std::move(clock)));
    regs_.read = [this](uint8_t o) { return port_->Read(o); };
    regs_.write = [this](uint8_t o, uint8_t v) { port_->Write(o, v); };
    // DTR on is clock low. Starting there keeps the first write of a transfer from counting as a
    // clock.
    WriteLines(regs_, true, true, false);  // lines idle as the plug-in leaves them
  }
  // The code expected for an input: address 3 gives 37 * 3 + 3 = 114 and address 10 gives 373, all
  // within ten bits and distinct, so a mixed-up address shows.
  static int Code(int address) {
    if (address == 7) return 0x2AA;
    if (address == 8) return 0x155;
    return 37 * address + 3;
  }

  // Null until Make() runs, as are the functions in regs_, so call it before any transfer.
  std::unique_ptr<SerialPortModel> port_;
  RegisterPort regs_;
};

TEST_F(ConverterTest, EachTransferClocksOutThePreviousConversion) {
  Make(0);
  EXPECT_EQ(Transfer(regs_, 3).code, 0);  // nothing converted yet
  EXPECT_EQ(Transfer(regs_, 5).code, Code(3));
  EXPECT_EQ(Transfer(regs_, 7).code, Code(5));
  EXPECT_EQ(Transfer(regs_, 8).code, 0x2AA);
  EXPECT_EQ(Transfer(regs_, 10).code, 0x155);
  EXPECT_EQ(Transfer(regs_, 0).code, Code(10));
  EXPECT_EQ(Transfer(regs_, 0).code, Code(0));
}

TEST_F(ConverterTest, InternalReferencesAndUnusedAddresses) {
  Make(0);
  Transfer(regs_, 11);
  // This is the answer to address 11 sent just above; sending 12 here is answered on the next
  // line, and so on down.
  EXPECT_EQ(Transfer(regs_, 12).code, 512);
  EXPECT_EQ(Transfer(regs_, 13).code, 0);
  EXPECT_EQ(Transfer(regs_, 14).code, 1023);
  EXPECT_EQ(Transfer(regs_, 15).code, 0);
  EXPECT_EQ(Transfer(regs_, 1).code, 0);
}

TEST_F(ConverterTest, AScanReadsBackTheCodeOfEveryAddress) {
  Make(1);
  std::vector<int> values(14, -1);
  for (int scan = 0; scan < 2; ++scan) {
    // Transfer t returns the code of address t - 1, and transfer 0 that of the last address, 13.
    // In the first scan nothing precedes transfer 0, so slot 13 is right only after the second.
    for (int t = 0; t <= 13; ++t) values[t == 0 ? 13 : t - 1] = Transfer(regs_, t).code;
  }
  for (int a = 0; a <= 10; ++a) EXPECT_EQ(values[a], Code(a)) << "address " << a;
  EXPECT_EQ(values[11], 512);
  EXPECT_EQ(values[12], 0);
  EXPECT_EQ(values[13], 1023);
}

TEST_F(ConverterTest, EndOfConversionAfterTheConfiguredBusyReads) {
  // The largest count stays below the default limit of 50 polls, so each conversion can end.
  for (int busy : {0, 1, 3, 20}) {
    Make(busy);
    test::TransferResult r = Transfer(regs_, 2);
    EXPECT_TRUE(r.ended) << busy;
    EXPECT_EQ(r.busyReads, busy);
  }
}

TEST_F(ConverterTest, EndOfConversionNeverComesWithMinusOne) {
  Make(-1);
  test::TransferResult r = Transfer(regs_, 2, 200);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(r.busyReads, 200);
  // The result is still there for the next transfer.
  EXPECT_EQ(Transfer(regs_, 0, 1).code, Code(2));
}

TEST_F(ConverterTest, EveryStatusReadCountsTowardsTheEnd) {
  Make(15);
  test::TransferResult r = Transfer(regs_, 1, 5);  // the plug-in gave up after 5 polls
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(r.busyReads, 5);
  // Five of the 15 busy reads are used up, so ten remain. The cap of 100 stops the loop if the end
  // never comes.
  int busy = 0;
  while ((regs_.read(6) & 0x20) != 0 && busy < 100) ++busy;
  EXPECT_EQ(busy, 10);
}

TEST_F(ConverterTest, AStrayClockShiftsTheTransferUntilABreakRestartsIt) {
  Make(0);
  Transfer(regs_, 4);
  // The converter counts this as the first clock of a transfer, so the ten clocks that follow are
  // one bit out of step.
  WriteLines(regs_, false, true, false);  // one stray clock, as a line test makes
  WriteLines(regs_, true, true, false);
  EXPECT_NE(Transfer(regs_, 4).code, Code(4));
  // Three clocks of an interrupted transfer, then the break pulse of a reset.
  for (int c = 0; c < 3; ++c) {
    WriteLines(regs_, false, false, false);
    WriteLines(regs_, true, false, false);
  }
  // The break drops the three clocks already counted, so the next clock is again the first of a
  // transfer.
  WriteLines(regs_, true, true, true);
  WriteLines(regs_, true, true, false);
  // Only sends the address; the code it returns is left over from before the break and is not
  // checked.
  Transfer(regs_, 4);
  EXPECT_EQ(Transfer(regs_, 9).code, Code(4));
  EXPECT_EQ(Transfer(regs_, 9).code, Code(9));
}

TEST(ConverterSine, IsEvaluatedAtTheTimeOfTheConversion) {
  std::array<AdcInputSource, kAdcInputCount> in{};
  // A sine around 500 with amplitude 300 and period 4: 800 at time 1, 500 at time 2 and 200 at
  // time 3.
  in[2] = AdcInputSource{true, 0, 500.0, 300.0, 4.0};
  double now = 0.0;
  SerialPortModel port(0x00, std::make_unique<SerialAdcModel>(in, 0, [&now] { return now; }));
  RegisterPort regs{[&](uint8_t o) { return port.Read(o); },
                    [&](uint8_t o, uint8_t v) { port.Write(o, v); }};
  WriteLines(regs, true, true, false);
  now = 1.0;  // a quarter period: the crest
  Transfer(regs, 2);
  now = 3.0;  // the trough, but the conversion was taken at the crest
  // Returns the code taken at time 1 and starts a conversion at time 3, which the next line
  // fetches.
  EXPECT_EQ(Transfer(regs, 2).code, 800);
  EXPECT_EQ(Transfer(regs, 2).code, 200);
  now = 2.0;
  // Still returns a code from time 3, so it is dropped; the conversion it starts at time 2 is read
  // next.
  Transfer(regs, 2);
  EXPECT_EQ(Transfer(regs, 0).code, 500);
}

TEST(ConverterSine, IsClampedToTenBits) {
  std::array<AdcInputSource, kAdcInputCount> in{};
  // The crest would be 900 + 500 = 1400 and is held at 1023; the trough, 400, is in range and
  // passes unchanged.
  in[0] = AdcInputSource{true, 0, 900.0, 500.0, 4.0};
  double now = 1.0;
  SerialAdcModel adc(in, 0, [&now] { return now; });
  EXPECT_EQ(adc.CodeOf(0), 1023);
  now = 3.0;
  EXPECT_EQ(adc.CodeOf(0), 400);
  // Time is still 3, the trough: 100 - 500 = -400, which is held at 0.
  in[0] = AdcInputSource{true, 0, 100.0, 500.0, 4.0};
  SerialAdcModel low(in, 0, [&now] { return now; });
  EXPECT_EQ(low.CodeOf(0), 0);
}

}  // namespace
}  // namespace hwl
