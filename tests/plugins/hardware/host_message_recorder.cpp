/*
 * Collects the text of each velnoris_plugin_message call in one list, in call order, until
 * ClearHostMessages empties it.
 */
#include "host_message_recorder.h"

#include "hwl_abi.h"

namespace velnoris::test {
namespace {
std::vector<std::string>& Recorded() {
  static std::vector<std::string> messages;
  return messages;
}
}  // namespace

const std::vector<std::string>& HostMessages() { return Recorded(); }
void ClearHostMessages() { Recorded().clear(); }

}  // namespace velnoris::test

// C linkage keeps the name unmangled, so it can be found as plain velnoris_plugin_message.
extern "C" __attribute__((visibility("default"))) void velnoris_plugin_message(const char* text) {
  velnoris::test::Recorded().emplace_back(text);
}
