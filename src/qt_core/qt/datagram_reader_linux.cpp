#include <linux/sock_diag.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "qt/datagram_reader_wait.h"

namespace lanthorn {

namespace {

constexpr std::size_t kLargestDatagram = 65536;

}  // namespace

DatagramWait::DatagramWait(std::intptr_t descriptor)
    : descriptor_(descriptor), wake_(eventfd(0, EFD_CLOEXEC)), buffer_(kLargestDatagram) {
  // Each datagram then tells the interface it came in on.
  const int on = 1;
  ::setsockopt(static_cast<int>(descriptor_), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
}

DatagramWait::~DatagramWait() {
  if (wake_ >= 0) ::close(wake_);
}

bool DatagramWait::Readable() {
  pollfd watched[2] = {{static_cast<int>(descriptor_), POLLIN, 0}, {wake_, POLLIN, 0}};
  while (!stopped_.load()) {
    const int ready = ::poll(watched, wake_ >= 0 ? 2 : 1, wake_ >= 0 ? -1 : 50);
    if (stopped_.load()) return false;
    if (ready > 0 && (watched[0].revents & (POLLIN | POLLERR)) != 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

std::optional<RawDatagram> DatagramWait::Receive() {
  // A pending socket error reads as a failure once and is then gone; the datagrams behind
  // it are still there.
  for (int errors = 0; errors < 16;) {
    sockaddr_in sender{};
    iovec payload{buffer_.data(), buffer_.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(static_cast<int>(descriptor_), &message, MSG_DONTWAIT);
    if (size >= 0) {
      RawDatagram datagram;
      datagram.data.assign(buffer_.data(), buffer_.data() + size);
      if (sender.sin_family == AF_INET) datagram.sender_ipv4 = ntohl(sender.sin_addr.s_addr);
      for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr;
           item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level != IPPROTO_IP || item->cmsg_type != IP_PKTINFO) continue;
        in_pktinfo info{};
        std::memcpy(&info, CMSG_DATA(item), sizeof info);
        datagram.interface_index = info.ipi_ifindex;
        // Named now: by the time anyone asks, the interface may be gone.
        char name[IF_NAMESIZE] = {};
        if (::if_indextoname(static_cast<unsigned>(info.ipi_ifindex), name) != nullptr) {
          datagram.interface_name = name;
        }
      }
      return datagram;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
    if (errno != EINTR) ++errors;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> DatagramWait::DroppedBySystem() const {
  // The socket's drop counter, the one SO_RXQ_OVFL reports with the next datagram; read
  // here at any moment, so that a loss at the end of a burst is seen too.
  std::uint32_t info[SK_MEMINFO_VARS] = {};
  socklen_t size = sizeof info;
  if (::getsockopt(static_cast<int>(descriptor_), SOL_SOCKET, SO_MEMINFO, info, &size) != 0 ||
      size < sizeof(std::uint32_t) * (SK_MEMINFO_DROPS + 1)) {
    return std::nullopt;
  }
  return info[SK_MEMINFO_DROPS];
}

void DatagramWait::Stop() {
  stopped_.store(true);
  if (wake_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

}  // namespace lanthorn
