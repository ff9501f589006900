#pragma once
// The helper's side of the protocol: loads one library through the in-process code, serves the
// host's calls through the shared file until the host asks it to close or its socket ends.
namespace velnoris::isolation {

// Makes the helper follow the program's end: when the program dies, a helper waiting for a
// request releases its library and ends (its socket has closed); one still inside a plug-in
// call, which may never return, ends at once. False when the program is already gone.
bool FollowProgramEnd();

// Serves the host on `socket`; returns the helper's exit code.
int ServeHost(int socket);

// Sends a plug-in message to the host and waits until it has been shown. False when no host
// is served (the caller then writes the text to stderr).
bool ForwardPluginMessage(const char* text);

}  // namespace velnoris::isolation
