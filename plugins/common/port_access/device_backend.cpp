#include "plugins/common/port_access/device_backend.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "plugins/common/port_access/device_open_errors.h"
#include "plugins/common/port_access/port_fault.h"

namespace hwl {

// PC serial port registers as the plug-ins see them, and what the tty driver offers for each:
//
//   LCR (base+3)  bit 6  break: the transmit-data line held in its space state
//                        -> TIOCSBRK (bit set) / TIOCCBRK (bit cleared); other bits kept only
//   MCR (base+4)  bit 0  DTR  -> TIOCM_DTR      (TIOCMBIS sets, TIOCMBIC clears)
//                 bit 1  RTS  -> TIOCM_RTS
//                 bits 2-7 (OUT1, OUT2, loop) are kept but never sent: OUT2 gates the UART's
//                 interrupt and belongs to the kernel driver
//   MSR (base+6)  bit 4  CTS  <- TIOCM_CTS      (TIOCMGET)
//                 bit 5  DSR  <- TIOCM_DSR
//                 bit 6  RI   <- TIOCM_RI
//                 bit 7  DCD  <- TIOCM_CAR
//                 bits 0-3 (the delta bits) read 0
//
// Every other register reads back what was last written to it.
uint8_t ModemStatusFromLines(int lines) {
  uint8_t msr = 0;
  if (lines & TIOCM_CTS) msr |= 0x10;
  if (lines & TIOCM_DSR) msr |= 0x20;
  if (lines & TIOCM_RI) msr |= 0x40;
  if (lines & TIOCM_CAR) msr |= 0x80;
  return msr;
}

int LinesFromModemControl(uint8_t mcr) {
  return ((mcr & 0x01) ? TIOCM_DTR : 0) | ((mcr & 0x02) ? TIOCM_RTS : 0);
}

// PC parallel port registers and ppdev. ppdev hands the PC register bits through unchanged on a
// PC-style port (parport_pc reads the status register and writes the control register as they
// are; libieee1284, for one, applies the Busy and Strobe/AutoFeed/SelectIn inversions itself on
// top of ppdev). So the conversion keeps the PC meanings and only removes what must not reach
// the driver:
//
//   data    (base)    bits 0-7  D0-D7                     -> PPWDATA as written
//   status  (base+1)  bit 7  NOT Busy (inverted pin)      <- PPRSTATUS as read
//                     bit 6  Ack, bit 5 PaperEnd, bit 4 Select, bit 3 Error (pins as they are)
//                     bits 0-2 reserved, passed on as the port gives them
//   control (base+2)  bit 0  NOT Strobe, bit 1 NOT AutoFeed, bit 2 Init, bit 3 NOT SelectIn
//                     -> PPWCONTROL with bits 0-3 only: bit 4 (interrupt enable) and bit 5
//                     (data direction) are the driver's, bits 6-7 do not exist
//
// Reads of the data and control registers give what was last written.
namespace {

uint8_t StatusFromPpdev(unsigned char ppdevStatus) { return ppdevStatus; }
unsigned char PpdevControlFromRegister(uint8_t control) {
  return static_cast<unsigned char>(control & 0x0F);
}

// An unplugged adapter answers EIO (a USB serial adapter) or ENODEV/ENXIO (a removed device).
bool DeviceGone(int err) { return err == EIO || err == ENODEV || err == ENXIO; }

}  // namespace

DeviceBackend::DeviceBackend(const PortsConfig& config, IoctlLayer& os) : os_(os) {
  for (std::size_t i = 0; i < com_.size(); ++i) com_[i].path = config.com[i];
  for (std::size_t i = 0; i < lpt_.size(); ++i) lpt_[i].path = config.lpt[i];
}

DeviceBackend::~DeviceBackend() {
  for (auto& p : com_) CloseSerial(p);
  for (auto& p : lpt_) CloseParallel(p);
}

// Ready when at least one configured device node exists: the drivers are there and the user can
// be served; whether a given port opens is told by its accesses.
bool DeviceBackend::DriverReady() {
  for (auto& p : com_) {
    if (p.fd >= 0 || os_.Exists(p.path)) return true;
  }
  for (auto& p : lpt_) {
    if (p.fd >= 0 || os_.Exists(p.path)) return true;
  }
  return false;
}

uint8_t DeviceBackend::Read(const PortRegister& reg) {
  if (reg.kind == PortKind::Serial) return ReadSerial(com_[reg.index], reg.offset);
  return ReadParallel(lpt_[reg.index], reg.offset);
}

void DeviceBackend::Write(const PortRegister& reg, uint8_t value) {
  if (reg.kind == PortKind::Serial) {
    WriteSerial(com_[reg.index], reg.offset, value);
  } else {
    WriteParallel(lpt_[reg.index], reg.offset, value);
  }
}

void DeviceBackend::TellOpenFailure(const std::string& path, int err, PortKind kind) {
  std::string text = DeviceOpenFailureText(path, err, kind);
  if (toldFailures_.insert(text).second) TellHost(text);
}

// ---- serial ----

void DeviceBackend::FailSerial(SerialPort& port, int err) {
  if (DeviceGone(err)) CloseSerial(port);  // the next access reopens it
  throw PortFault();
}

void DeviceBackend::EnsureSerialOpen(SerialPort& port) {
  if (port.fd >= 0) return;
  int fd = OpenSerialExclusive(os_, port.path);
  if (fd < 0) {
    TellOpenFailure(port.path, -fd, PortKind::Serial);
    throw PortFault();
  }
  port.fd = fd;
  port.mcrApplied = port.lcrApplied = false;
  ApplySerialLines(port);  // a reopened device gets the lines last written
}

// Sends the DTR/RTS/break states of the written MCR and LCR that the device does not hold yet.
// Only changes are sent, so a clock edge costs one ioctl; a freshly opened device holds whatever
// the driver set at open, so it gets every written state.
void DeviceBackend::ApplySerialLines(SerialPort& port) {
  if (port.mcrWritten) {
    const int both = TIOCM_DTR | TIOCM_RTS;
    const int want = LinesFromModemControl(port.regs[kModemControl]);
    const int have = port.mcrApplied ? LinesFromModemControl(port.appliedMcr) : ~want & both;
    int set = want & ~have;
    int clear = have & ~want;
    int r = 0;
    if (set != 0) r = os_.Ioctl(port.fd, TIOCMBIS, &set);
    if (r >= 0 && clear != 0) r = os_.Ioctl(port.fd, TIOCMBIC, &clear);
    if (r < 0) FailSerial(port, -r);
    port.appliedMcr = port.regs[kModemControl];
    port.mcrApplied = true;
  }
  if (port.lcrWritten) {
    const bool want = (port.regs[kLineControl] & 0x40) != 0;
    if (!port.lcrApplied || want != ((port.appliedLcr & 0x40) != 0)) {
      int r = os_.Ioctl(port.fd, want ? TIOCSBRK : TIOCCBRK, nullptr);
      if (r < 0) FailSerial(port, -r);
    }
    port.appliedLcr = port.regs[kLineControl];
    port.lcrApplied = true;
  }
}

uint8_t DeviceBackend::ReadSerial(SerialPort& port, uint8_t offset) {
  if (offset != kModemStatus) return port.regs[offset];
  EnsureSerialOpen(port);
  int lines = 0;
  int r = os_.Ioctl(port.fd, TIOCMGET, &lines);
  if (r < 0) FailSerial(port, -r);
  return ModemStatusFromLines(lines);
}

void DeviceBackend::WriteSerial(SerialPort& port, uint8_t offset, uint8_t value) {
  port.regs[offset] = value;
  if (offset != kModemControl && offset != kLineControl) return;
  (offset == kModemControl ? port.mcrWritten : port.lcrWritten) = true;
  if (port.fd < 0) {
    EnsureSerialOpen(port);  // applies everything written so far
    return;
  }
  ApplySerialLines(port);
}

void DeviceBackend::CloseSerial(SerialPort& port) {
  if (port.fd < 0) return;
  os_.Close(port.fd);
  port.fd = -1;
}

bool DeviceBackend::OpenSerialDevice(int comIndex) {
  CloseSerialDevice();
  if (comIndex < 0 || comIndex >= static_cast<int>(com_.size())) return false;
  SerialPort& port = com_[static_cast<std::size_t>(comIndex)];
  if (port.fd < 0) {
    try {
      EnsureSerialOpen(port);
    } catch (const PortFault&) {
      return false;
    }
  }
  heldCom_ = comIndex;  // the held descriptor also serves this port's register accesses
  return true;
}

void DeviceBackend::CloseSerialDevice() {
  if (heldCom_ < 0) return;
  CloseSerial(com_[static_cast<std::size_t>(heldCom_)]);
  heldCom_ = -1;
}

// ---- parallel ----

void DeviceBackend::FailParallel(ParallelPort& port, int err) {
  if (DeviceGone(err)) CloseParallel(port);
  throw PortFault();
}

// PPCLAIM sleeps while another driver (lp, a scanner driver) holds the port, which would freeze
// the user-interface thread. The device is therefore registered exclusively (PPEXCL) before the
// claim: the registration fails at once when any other driver is registered on the port, and
// once it succeeds no other driver can register, so the claim that follows cannot wait. The price
// is that the port cannot be shared with lp while a plug-in uses it; the failure is a port fault
// and the next access tries again.
void DeviceBackend::EnsureParallelOpen(ParallelPort& port) {
  if (port.fd >= 0) return;
  int fd = os_.Open(port.path, O_RDWR);
  if (fd < 0) {
    TellOpenFailure(port.path, -fd, PortKind::Parallel);
    throw PortFault();
  }
  int r = os_.Ioctl(fd, PPEXCL, nullptr);
  if (r >= 0) r = os_.Ioctl(fd, PPCLAIM, nullptr);
  if (r < 0) {
    os_.Close(fd);
    TellOpenFailure(port.path, -r, PortKind::Parallel);
    throw PortFault();
  }
  port.fd = fd;
  if (port.dataWritten) {
    unsigned char d = port.data;
    r = os_.Ioctl(fd, PPWDATA, &d);
    if (r < 0) FailParallel(port, -r);
  }
  if (port.controlWritten) {
    unsigned char c = PpdevControlFromRegister(port.control);
    r = os_.Ioctl(fd, PPWCONTROL, &c);
    if (r < 0) FailParallel(port, -r);
  }
}

uint8_t DeviceBackend::ReadParallel(ParallelPort& port, uint8_t offset) {
  if (offset == kLptData) return port.data;
  if (offset == kLptControl) return port.control;
  EnsureParallelOpen(port);
  unsigned char status = 0;
  int r = os_.Ioctl(port.fd, PPRSTATUS, &status);
  if (r < 0) FailParallel(port, -r);
  return StatusFromPpdev(status);
}

void DeviceBackend::WriteParallel(ParallelPort& port, uint8_t offset, uint8_t value) {
  if (offset == kLptStatus) {
    port.status = value;  // an input register: nothing to send
    return;
  }
  const bool isData = offset == kLptData;
  (isData ? port.data : port.control) = value;
  (isData ? port.dataWritten : port.controlWritten) = true;
  if (port.fd < 0) {
    EnsureParallelOpen(port);  // sends what was written
    return;
  }
  unsigned char v = isData ? value : PpdevControlFromRegister(value);
  int r = os_.Ioctl(port.fd, isData ? PPWDATA : PPWCONTROL, &v);
  if (r < 0) FailParallel(port, -r);
}

void DeviceBackend::CloseParallel(ParallelPort& port) {
  if (port.fd < 0) return;
  os_.Ioctl(port.fd, PPRELEASE, nullptr);
  os_.Close(port.fd);
  port.fd = -1;
}

}  // namespace hwl
