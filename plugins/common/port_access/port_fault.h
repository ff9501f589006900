#pragma once
// The fault a port access throws: an address outside the known registers, a backend that is not
// ready, or a device that refused the transfer. The backends throw it, the layer passes it on, and
// the plug-in's entries catch it and report flag 0.
#include <exception>

namespace hwl {

class PortFault : public std::exception {
 public:
  const char* what() const noexcept override { return "port fault"; }
};

}  // namespace hwl
