#pragma once
// The port-access layer linked into each hardware plug-in: byte-wide reads and writes at PC I/O
// addresses, reached through the backend that ports.ini chooses (devices, direct, emulator).
// The layer starts when the library loads (ports.ini read, driver started) and stops when it
// unloads. Accesses throw PortFault; the plug-in's entries catch it and report flag 0.
#include <cstdint>
#include <exception>

namespace hwl {

class PortFault : public std::exception {
 public:
  const char* what() const noexcept override { return "port fault"; }
};

// Whether the backend is usable: the device layer is configured, direct I/O was granted, or the
// emulator is running.
bool PortDriverReady();
uint8_t PortReadByte(uint16_t address);               // throws PortFault
void PortWriteByte(uint16_t address, uint8_t value);  // throws PortFault

// The serial device a plug-in holds open while its COM port is selected (exclusive, never used
// for transfers). Opening another one releases the first. False when the device cannot be had.
bool PortOpenSerialDevice(uint16_t comBase);
void PortCloseSerialDevice();
bool PortSerialDeviceHeld();

}  // namespace hwl
