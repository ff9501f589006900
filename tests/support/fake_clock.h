#pragma once
// A clock for tests: both readings are set by the test and can advance by a fixed step after
// every reading, so that successive readings differ without any real waiting.
#include <cstdint>

#include "common/clock.h"

namespace velnoris::test_support {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(double nowDays = 45000.5, uint32_t tickMs = 1000)
      : nowDays_(nowDays), tickMs_(tickMs) {}

  double NowDays() const override {
    const double now = nowDays_;
    nowDays_ += nowStepDays;
    ++nowReadings;
    return now;
  }
  uint32_t TickMs() const override {
    const uint32_t now = tickMs_;
    tickMs_ += tickStepMs;  // wraps at 2^32 like the real counter
    ++tickReadings;
    return now;
  }

  void SetNowDays(double days) { nowDays_ = days; }
  void SetTickMs(uint32_t ms) { tickMs_ = ms; }
  // Moves both readings on together, as time passing would.
  void AdvanceMs(uint32_t ms) {
    tickMs_ += ms;
    nowDays_ += ms / 86400000.0;
  }
  double PeekNowDays() const { return nowDays_; }
  uint32_t PeekTickMs() const { return tickMs_; }

  double nowStepDays = 0.0;  // added after each NowDays() reading
  uint32_t tickStepMs = 0;   // added after each TickMs() reading
  mutable int nowReadings = 0;
  mutable int tickReadings = 0;

 private:
  mutable double nowDays_;
  mutable uint32_t tickMs_;
};

}  // namespace velnoris::test_support
