// velnoris-hwl-host: runs one plug-in library for the program, which starts it with its end of
// a socket pair as descriptor 3 (host/helper_link/isolation_protocol.h). Not meant to be started
// by hand.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/helper_link/helper_server.h"
#include "host/helper_link/isolation_protocol.h"

// The same message function the program exports: the plug-in's text goes to the program.
extern "C" __attribute__((visibility("default"), used)) void velnoris_plugin_message(const char* text) {
  const char* shown = text ? text : "";
  if (!velnoris::isolation::ForwardPluginMessage(shown)) std::fprintf(stderr, "%s\n", shown);
}

namespace {

// Only the socket and the standard streams stay; anything else inherited by mistake goes.
void CloseOtherDescriptors(int keep) {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, static_cast<unsigned>(keep) + 1, ~0U, 0) == 0) return;
#endif
  const long last = sysconf(_SC_OPEN_MAX);
  for (long fd = keep + 1; fd < (last > 0 ? last : 1024); ++fd) close(static_cast<int>(fd));
}

// The program decides when its helper ends: signals meant for it (Ctrl+C on the terminal, a
// closed terminal, a stop request to its process group) leave the helper running, which
// follows its socket or the program's end instead.
void IgnoreTheProgramsSignals() {
  for (int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE}) ::signal(signal, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::atoi(argv[1]) != velnoris::isolation::kHelperSocketFd) {
    std::fprintf(stderr, "velnoris-hwl-host: started by Velnoris only\n");
    return 2;
  }
  IgnoreTheProgramsSignals();
  if (!velnoris::isolation::FollowProgramEnd()) return 0;  // the program is already gone
  CloseOtherDescriptors(velnoris::isolation::kHelperSocketFd);
  const int code = velnoris::isolation::ServeHost(velnoris::isolation::kHelperSocketFd);
  std::fflush(nullptr);
  _exit(code);  // no exit handlers: a plug-in may have left some behind
}
