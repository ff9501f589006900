/*
 * Moves packets of a fixed header plus variable text over a message socket, and computes where
 * each shared buffer lies. SetText stores the text together with the length from which SendPacket
 * derives the number of bytes to send; ReceivePacket holds the arriving size against that same
 * length, so both sides must agree on the struct layout.
 */
#include "host/helper_link/isolation_protocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/helper_link/shared_channel.h"

namespace velnoris::isolation {
namespace {

std::size_t RoundUp(std::size_t bytes, std::size_t page) { return (bytes + page - 1) / page * page; }

}  // namespace

void Packet::SetText(const std::string& value) {
  const std::size_t n = value.size() < kMaxPacketText ? value.size() : kMaxPacketText;
  std::memcpy(text, value.data(), n);
  header.textLength = static_cast<uint32_t>(n);
}

bool SendPacket(int socket, const Packet& packet, int passFd) {
  iovec part{const_cast<Packet*>(&packet), sizeof(PacketHeader) + packet.header.textLength};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
  if (passFd >= 0) {
    std::memset(control, 0, sizeof control);
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &passFd, sizeof(int));
  }
  for (;;) {
    const ssize_t sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<std::size_t>(sent) == part.iov_len;
    if (errno != EINTR) return false;
  }
}

int ReceivePacket(int socket, Packet& packet, int* receivedFd) {
  if (receivedFd) *receivedFd = -1;
  iovec part{&packet, sizeof(Packet)};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  do {
    got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return 0;
  // A reset connection counts as the peer's end, like a read of zero bytes.
  if (got < 0) return errno == ECONNRESET ? 0 : -1;

  int fd = -1;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len >= CMSG_LEN(sizeof(int))) {
      // More than one descriptor is never sent: close any extra ones.
      const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      // The alignment padding has room for a second descriptor: with a 16-byte control header and
      // 8-byte alignment, a length of 24 makes count 2. The first one is kept; an extra one left
      // open would leak.
      for (std::size_t i = 0; i < count; ++i) {
        int one;
        std::memcpy(&one, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
        if (fd < 0 && receivedFd)
          fd = one;
        else
          close(one);
      }
    }
  }
  if (receivedFd) *receivedFd = fd;
  // The size test comes first, since a shorter packet may not have filled textLength. A header
  // announcing 10 bytes of text is accepted only with exactly 10 bytes behind it.
  const bool whole = static_cast<std::size_t>(got) >= sizeof(PacketHeader) &&
                     (message.msg_flags & MSG_TRUNC) == 0 &&
                     packet.header.textLength <= kMaxPacketText &&
                     static_cast<std::size_t>(got) == sizeof(PacketHeader) + packet.header.textLength;
  if (!whole) {
    if (fd >= 0) close(fd);
    if (receivedFd) *receivedFd = -1;
    return -1;
  }
  return 1;
}

SharedLayout::SharedLayout() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))), regions_{}, fileSize_(0) {
  // The order must follow SharedBuffer, because Region() uses the enum value as index.
  const std::size_t capacities[kSharedBufferCount] = {
      HWL_DESC_BYTES, sizeof(hwl_label) * HWL_LABEL_COUNT, sizeof(double) * HWL_VALUE_COUNT,
      sizeof(hwl_flag) * HWL_VALUE_COUNT, sizeof(ChannelBlock)};
  for (int i = 0; i < kSharedBufferCount; ++i) {
    // With 4096-byte pages a capacity of 5000 takes 8192 bytes, so the next region starts 8192
    // further on.
    regions_[i] = SharedRegion{fileSize_, RoundUp(capacities[i], page_), capacities[i]};
    fileSize_ += regions_[i].size;
  }
}

}  // namespace velnoris::isolation
