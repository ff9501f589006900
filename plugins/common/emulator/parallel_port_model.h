#pragma once
// An emulated PC parallel port: the data and control registers read back what was written, the
// status register shows the pins of the configured peripheral (LptStatus).
//
//   data    (base)    D0-D7
//   status  (base+1)  bit 7 NOT Busy, 6 Ack, 5 PaperEnd, 4 Select, 3 Error (read only)
//   control (base+2)  bit 0 NOT Strobe, 1 NOT AutoFeed, 2 Init, 3 NOT SelectIn
#include <cstdint>

namespace hwl {

class ParallelPortModel {
 public:
  explicit ParallelPortModel(uint8_t status) : status_(status) {}
  uint8_t Read(uint8_t offset) const;
  void Write(uint8_t offset, uint8_t value);  // a write to the status register changes nothing

 private:
  uint8_t data_ = 0;
  uint8_t status_;
  uint8_t control_ = 0;
};

}  // namespace hwl
