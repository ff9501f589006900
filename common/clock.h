#pragma once
// Time sources of the core, behind one interface so that tests can inject them.
#include <cstdint>

namespace velnoris {

class Clock {
 public:
  virtual ~Clock() = default;
  // Local wall-clock time in days since 1899-12-30 00:00, the fraction being the time of day.
  virtual double NowDays() const = 0;
  // Millisecond tick counter, truncated to 32 bits (callers use wrap-safe differences).
  virtual uint32_t TickMs() const = 0;
};

class SystemClock final : public Clock {
 public:
  double NowDays() const override;
  uint32_t TickMs() const override;
};

}  // namespace velnoris
