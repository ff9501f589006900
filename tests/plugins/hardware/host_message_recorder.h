#pragma once
// Stands in for the program's message function: a test executable that links this file exports
// velnoris_plugin_message, so the messages a plug-in shows are recorded instead of printed.
#include <string>
#include <vector>

namespace velnoris::test {

// Every message shown since the last ClearHostMessages(), in order.
const std::vector<std::string>& HostMessages();
void ClearHostMessages();

}  // namespace velnoris::test
