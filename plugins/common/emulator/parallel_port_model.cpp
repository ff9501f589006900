/*
 * Holds the data and control values of one parallel port; any offset other than data or status
 * reads back the control value.
 */
#include "plugins/common/emulator/parallel_port_model.h"

#include "plugins/common/port_access/port_backend.h"

namespace hwl {

uint8_t ParallelPortModel::Read(uint8_t offset) const {
  switch (offset) {
    case kLptData: return data_;
    case kLptStatus: return status_;
    default: return control_;
  }
}

void ParallelPortModel::Write(uint8_t offset, uint8_t value) {
  if (offset == kLptData) data_ = value;
  if (offset == kLptControl) control_ = value;
}

}  // namespace hwl
