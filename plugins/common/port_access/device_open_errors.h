#pragma once
// What the user is told when a device of the devices backend cannot be opened: the device, the
// reason, and for a refused access the group that opens it and how to join it. The backend tells
// it through the host's message function (a message box in the window, stderr without one) once
// per library load, before the access fails as a port fault: a capture is not flooded, and the
// hardware test of the options dialog, which loads the library anew, tells it again.
#include <string>

#include "plugins/common/port_access/port_backend.h"

namespace hwl {

// The name of the group that owns the file at `path`; empty when unknown.
std::string GroupOwning(const std::string& path);

// The message (cp1252) for the failure `err` (an errno value) of opening `path`. `group`: the
// device's group (GroupOwning), used for a refused access unless it is empty or "root", when
// the usual group of the kind (dialout for serial ports, lp for parallel ones) is named instead.
std::string DeviceOpenMessage(const std::string& path, int err, PortKind kind, const std::string& group);

// DeviceOpenMessage of the device's own group.
std::string DeviceOpenFailureText(const std::string& path, int err, PortKind kind);
// Shows a text through the host.
void TellHost(const std::string& text);

}  // namespace hwl
