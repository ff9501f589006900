#include "host/helper_link/helper_server.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/errors.h"
#include "common/paths.h"
#include "host/crash_guard.h"
#include "host/helper_link/fault_texts.h"
#include "host/helper_link/isolation_protocol.h"
#include "host/helper_link/shared_channel.h"
#include "host/plugin_isolation.h"
#include "host/plugin_library.h"

namespace velnoris::isolation {
namespace {

constexpr unsigned kFinalisationLimitSeconds = 5;

int gServedSocket = -1;
HelperChannel* gChannel = nullptr;  // once the library is loaded
volatile sig_atomic_t gInPluginCode = 0;

extern "C" void OnProgramGone(int) {
  if (gInPluginCode) _exit(0);
  // Otherwise the socket's end, seen next, ends the helper properly.
}

// Marks the time spent in plug-in code, where the program's end cannot wait for an answer.
class InPluginCode {
 public:
  InPluginCode() { gInPluginCode = 1; }
  ~InPluginCode() { gInPluginCode = 0; }
  InPluginCode(const InPluginCode&) = delete;
  InPluginCode& operator=(const InPluginCode&) = delete;
};

// The shared file mapped region by region, with a page without access before and after each
// one: a plug-in that writes past the buffer it was given faults here, in the helper.
class GuardedBuffers {
 public:
  bool Map(int memory) {
    const std::size_t page = layout_.PageSize();
    span_ = layout_.FileSize() + (kSharedBufferCount + 1) * page;
    void* reserved = mmap(nullptr, span_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) return false;
    base_ = static_cast<unsigned char*>(reserved);
    auto* cursor = base_ + page;
    for (int i = 0; i < kSharedBufferCount; ++i) {
      const SharedRegion& region = layout_.Region(static_cast<SharedBuffer>(i));
      if (mmap(cursor, region.size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, memory,
               static_cast<off_t>(region.offset)) == MAP_FAILED)
        return false;
      starts_[i] = cursor;
      cursor += region.size + page;
    }
    return true;
  }
  // True when `address` lies on one of the pages without access around the regions.
  bool InGuardPage(const void* address) const {
    const auto* at = static_cast<const unsigned char*>(address);
    if (base_ == nullptr || at < base_ || at >= base_ + span_) return false;
    for (int i = 0; i < kSharedBufferCount; ++i) {
      const SharedRegion& region = layout_.Region(static_cast<SharedBuffer>(i));
      if (at >= starts_[i] && at < starts_[i] + region.size) return false;
    }
    return true;
  }
  // A buffer of `bytes` that ends where its region ends; null when it does not fit.
  unsigned char* At(SharedBuffer buffer, uint64_t count, std::size_t each) const {
    const SharedRegion& region = layout_.Region(buffer);
    if (count == 0 || count > region.capacity / each) return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(count) * each;
    return starts_[static_cast<int>(buffer)] + layout_.BufferStart(buffer, bytes);
  }
  ChannelBlock* Channel() const { return reinterpret_cast<ChannelBlock*>(starts_[static_cast<int>(SharedBuffer::Channel)]); }

 private:
  SharedLayout layout_;
  std::size_t span_ = 0;
  unsigned char* base_ = nullptr;
  unsigned char* starts_[kSharedBufferCount] = {};
};

class Server {
 public:
  Server(HelperChannel& channel, PluginLibrary& library, const GuardedBuffers& buffers)
      : channel_(channel), library_(library), buffers_(buffers), file_(ExtractFileName(library.Path())) {}

  // Returns false when the helper must end (the library crashed).
  bool Serve(const Packet& request) {
    Packet& reply = channel_.Reply();
    reply.header = {};
    reply.header.kind = PacketKind::Returned;
    reply.header.scalars = request.header.scalars;
    try {
      const InPluginCode inside;
      Dispatch(request, reply);
    } catch (const Error& e) {
      reply.header.kind = library_.Faulted() ? PacketKind::Fatal : PacketKind::Failed;
      reply.SetText(e.Text());
      // A crash on a guard page is a write past a buffer: say so rather than name the signal.
      if (library_.Faulted() && buffers_.InGuardPage(LastGuardFaultAddress()))
        reply.SetText(OverrunText(file_, HwlEntryName(static_cast<HwlEntry>(request.header.entry)), SIGSEGV));
    }
    const bool fatal = reply.header.kind == PacketKind::Fatal;
    channel_.Publish();
    return !fatal;
  }

 private:
  template <typename T>
  T* Pointer(const Packet& request, int index, T* pointer) const {
    return (request.header.scalars.nullMask & (1u << index)) ? nullptr : pointer;
  }
  template <typename T>
  T* Buffer(const Packet& request, int index, SharedBuffer buffer, uint64_t count) const {
    auto* at = buffers_.At(buffer, count, sizeof(T));
    if (at == nullptr) throw Error("buffer too large for the shared file");
    return Pointer(request, index, reinterpret_cast<T*>(at));
  }

  void Dispatch(const Packet& request, Packet& reply) {
    Scalars& s = reply.header.scalars;
    const uint64_t* a = request.header.args;
    switch (static_cast<HwlEntry>(request.header.entry)) {
      case HwlEntry::GetPortsAvail:
        return library_.GetPortsAvail(Pointer(request, 0, &s.flags[0]), Pointer(request, 1, &s.flags[1]),
                                      Pointer(request, 2, &s.flags[2]));
      case HwlEntry::SetActivePortBaseAddr:
        return library_.SetActivePortBaseAddr(static_cast<uint16_t>(a[0]), static_cast<uint16_t>(a[1]),
                                              static_cast<uint16_t>(a[2]));
      case HwlEntry::GetShortDesc:
        return library_.GetShortDesc(Buffer<unsigned char>(request, 0, SharedBuffer::Description, a[0] + 1), a[0]);
      case HwlEntry::GetLongDesc:
        return library_.GetLongDesc(Buffer<unsigned char>(request, 0, SharedBuffer::Description, a[0] + 1), a[0]);
      case HwlEntry::GetCANFullScale: return library_.GetCANFullScale(Pointer(request, 0, &s.real));
      case HwlEntry::GetCANResolution: return library_.GetCANResolution(Pointer(request, 0, &s.byte));
      case HwlEntry::GetAnalogInputsCapacity: return library_.GetAnalogInputsCapacity(Pointer(request, 0, &s.byte));
      case HwlEntry::GetDigitalInputsCapacity: return library_.GetDigitalInputsCapacity(Pointer(request, 0, &s.byte));
      case HwlEntry::GetInputsLabel:
        return library_.GetInputsLabel(Buffer<hwl_label>(request, 0, SharedBuffer::Labels, a[0] + 1), a[0]);
      case HwlEntry::InterfaceDetected: return library_.InterfaceDetected(Pointer(request, 0, &s.flags[0]));
      case HwlEntry::RunTest: return library_.RunTest(Pointer(request, 0, &s.flags[0]));
      case HwlEntry::InitHard: return library_.InitHard(Pointer(request, 0, &s.flags[0]));
      case HwlEntry::ResetHard: return library_.ResetHard(Pointer(request, 0, &s.flags[0]));
      case HwlEntry::ReadValues:
        return library_.ReadValues(Buffer<double>(request, 0, SharedBuffer::Analog, a[0] + 1), a[0],
                                   Buffer<hwl_flag>(request, 1, SharedBuffer::Digital, a[1] + 1), a[1],
                                   Pointer(request, 2, &s.flags[0]));
    }
    throw Error("unknown entry");
  }

  HelperChannel& channel_;
  PluginLibrary& library_;
  const GuardedBuffers& buffers_;
  std::string file_;
};

int Refuse(int socket, Packet& reply, const std::string& why) {
  reply.header = {};
  reply.header.kind = PacketKind::OpenFailed;
  reply.SetText(why);
  SendPacket(socket, reply);
  return 0;
}

}  // namespace

bool FollowProgramEnd() {
  struct sigaction action {};
  action.sa_handler = OnProgramGone;
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGUSR1);
  return getppid() != 1;
}

int ServeHost(int socket) {
  // Packets are large: keep them off the stack the plug-in also runs on.
  static Packet request;
  static Packet reply;
  int memory = -1;
  if (ReceivePacket(socket, request, &memory) != 1 || request.header.kind != PacketKind::Open || memory < 0) {
    if (memory >= 0) close(memory);
    return 2;
  }
  GuardedBuffers buffers;
  const bool mapped = buffers.Map(memory);
  close(memory);
  if (!mapped) return Refuse(socket, reply, "the shared buffers could not be mapped");

  gServedSocket = socket;  // the module initialisation may already show messages
  std::string why;
  std::shared_ptr<PluginLibrary> library;
  {
    const InPluginCode inside;  // the module initialisation
    library = OpenInProcessPluginLibrary(request.Text(), &why);
  }
  if (!library) return Refuse(socket, reply, why);

  reply.header = {};
  reply.header.kind = PacketKind::Opened;
  for (int i = 0; i < kHwlEntryCount; ++i)
    if (library->LookUp(static_cast<HwlEntry>(i))) reply.header.exported |= 1u << i;
  if (!SendPacket(socket, reply)) return 0;

  HelperChannel channel(buffers.Channel());
  gChannel = &channel;
  Server server(channel, *library, buffers);
  for (;;) {
    // The host went away: release the library all the same.
    if (!channel.AwaitRequest(socket, request.header)) break;
    if (request.header.kind == PacketKind::Close) break;
    if (request.header.kind != PacketKind::Call) continue;
    if (!server.Serve(request)) return 1;  // never finalise a library that crashed
  }
  // The module finalisation runs even when the program has just died (its end is what closed
  // the socket); a finalisation that never returns still ends the helper, by the alarm.
  alarm(kFinalisationLimitSeconds);
  library->Close();
  channel.Reply().header = {};
  channel.Reply().header.kind = PacketKind::Closed;
  channel.Publish();
  return 0;
}

bool ForwardPluginMessage(const char* text) {
  if (gServedSocket < 0) return false;
  static Packet message;
  static Packet answer;
  message.header = {};
  message.header.kind = PacketKind::Message;
  message.SetText(text);
  if (!SendPacket(gServedSocket, message)) return false;
  if (gChannel) gChannel->Signal();  // a host asleep on the channel looks at its socket
  for (;;) {
    const int got = ReceivePacket(gServedSocket, answer);
    if (got != 1) return true;  // the host went away; nothing to show it to
    if (answer.header.kind == PacketKind::MessageShown) return true;
  }
}

}  // namespace velnoris::isolation
