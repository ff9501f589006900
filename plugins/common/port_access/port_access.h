#pragma once
// The port-access layer linked into each hardware plug-in: byte-wide reads and writes at PC I/O
// addresses, reached through the backend that ports.ini chooses (devices, direct, emulator).
// The layer starts when the library loads (ports.ini read, driver started) and stops when it
// unloads. Accesses throw PortFault; the plug-in's entries catch it and report flag 0.
//
// Known registers: parallel bases 0x378 and 0x278 (base, +1, +2); serial bases 0x3F8, 0x2F8,
// 0x3E8 and 0x2E8 (base+0 .. base+7). Any other address throws PortFault.
#include <cstdint>

#include "plugins/common/port_access/port_fault.h"

namespace hwl {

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

// True only for the direct backend, the counterpart of the kernel port driver: the serial ADC
// plug-in shows its driver-load messages then, and stays silent with the other backends.
bool PortBackendShowsDriverMessages();
bool PortBackendIsDirect();  // the same question, by the backend's name

// Test hook: stops the running backend (closing every device it holds) and starts the layer
// again from `portsFile` (borrowed for the call), or, when it is null, from the file the layer
// reads at load (VELNORIS_PORTS_FILE, else ports.ini beside the library). Plug-ins never call it.
void PortLayerRestart(const char* portsFile);

}  // namespace hwl
