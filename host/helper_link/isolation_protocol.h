#pragma once
// The protocol between the host and its plug-in helper (velnoris-hwl-host). One socket pair
// (AF_UNIX, SOCK_SEQPACKET: one packet per send, boundaries kept) carries requests and replies;
// the description, label and value buffers lie in one shared memory file (memfd) that the host
// hands over with the first packet. A call is one request and one reply; after loading, the
// requests and their replies travel through the shared file (shared_channel.h), the socket
// carrying only the plug-in's messages and telling either side of the other's end:
//
//   host -> helper   Open (path; carries the memfd), Call (entry, arguments), Close,
//                    MessageShown (a forwarded message has been shown)
//   helper -> host   Opened (mask of exported entries) or OpenFailed (why), then per call
//                    Returned (out scalars), Failed (the call raised an error, the library is
//                    still usable) or Fatal (the plug-in crashed, the helper ends), Closed;
//                    Message (a plug-in message) at any time during a request, answered by
//                    MessageShown before the plug-in goes on.
//
// Buffers: each one ends where its region of the shared file ends, so that in the helper, where
// a page without access follows every region, a plug-in that writes past the size it was given
// faults at once, in the helper.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugins/common/abi/hwl_abi.h"

namespace velnoris::isolation {

enum class PacketKind : uint32_t {
  Open = 1,
  Call,
  Close,
  MessageShown,
  Opened,
  OpenFailed,
  Returned,
  Failed,
  Fatal,
  Closed,
  Message,
};

// Out parameters that are single values travel in the packets, not in the shared file.
struct Scalars {
  hwl_flag flags[3];     // GetPortsAvail: lpt, com, joy; other flag entries: flags[0]
  unsigned char byte;    // resolution or capacity
  uint32_t nullMask;     // bit i: the caller passed a null pointer as pointer argument i
  double real;           // full scale
};

struct PacketHeader {
  PacketKind kind;
  uint32_t entry;        // HwlEntry of a Call
  uint64_t args[3];      // port addresses, last indices, largest length
  uint32_t exported;     // Opened: bit i set when entry i is exported
  uint32_t textLength;   // bytes of text that follow the header
  Scalars scalars;
};

constexpr std::size_t kMaxPacketText = 16 * 1024;

struct Packet {
  PacketHeader header{};
  char text[kMaxPacketText];

  std::string Text() const { return std::string(text, header.textLength); }
  void SetText(const std::string& value);  // cut at kMaxPacketText
};

// Sends one packet, with `passFd` attached (SCM_RIGHTS) when it is not -1. Never raises
// SIGPIPE. False when the peer is gone or the send failed.
bool SendPacket(int socket, const Packet& packet, int passFd = -1);
// Receives one packet; a descriptor attached to it lands in *receivedFd (close-on-exec), or -1.
// Returns 1 for a packet, 0 when the peer has closed its end, -1 on an error or a malformed
// packet.
int ReceivePacket(int socket, Packet& packet, int* receivedFd = nullptr);

// The four buffers of the shared file, and the channel the calls go through
// (host/helper_link/shared_channel.h).
enum class SharedBuffer { Description, Labels, Analog, Digital, Channel };
constexpr int kSharedBufferCount = 5;

struct SharedRegion {
  std::size_t offset;    // in the shared file, a multiple of the page size
  std::size_t size;      // a multiple of the page size
  std::size_t capacity;  // the largest buffer it holds, in bytes
};

// Where each buffer lives in the shared file; both sides compute it from the page size.
class SharedLayout {
 public:
  SharedLayout();
  const SharedRegion& Region(SharedBuffer buffer) const { return regions_[static_cast<int>(buffer)]; }
  std::size_t FileSize() const { return fileSize_; }
  std::size_t PageSize() const { return page_; }
  // Offset from a region's start of a buffer of `bytes` bytes that ends with the region.
  std::size_t BufferStart(SharedBuffer buffer, std::size_t bytes) const {
    return Region(buffer).size - bytes;
  }

 private:
  std::size_t page_;
  SharedRegion regions_[kSharedBufferCount];
  std::size_t fileSize_;
};

// The helper's program name, looked for beside the running program.
inline constexpr const char kHelperProgramName[] = "velnoris-hwl-host";
// The descriptor number the helper finds its socket at.
inline constexpr int kHelperSocketFd = 3;

}  // namespace velnoris::isolation
