#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>

#include "qt/datagram_reader_wait.h"

namespace lanthorn {

namespace {

constexpr std::size_t kLargestDatagram = 65536;
// select() cannot be woken by another thread; stop() is noticed within this time.
constexpr long kStopCheckMicroseconds = 50000;

}  // namespace

DatagramWait::DatagramWait(std::intptr_t descriptor)
    : descriptor_(descriptor), buffer_(kLargestDatagram) {}

DatagramWait::~DatagramWait() = default;

bool DatagramWait::Readable() {
  const auto socket = static_cast<SOCKET>(descriptor_);
  while (!stopped_.load()) {
    fd_set readable_set;
    FD_ZERO(&readable_set);
    FD_SET(socket, &readable_set);
    timeval timeout{0, kStopCheckMicroseconds};
    const int ready = ::select(0, &readable_set, nullptr, nullptr, &timeout);
    if (stopped_.load()) return false;
    if (ready > 0) return true;
    if (ready == SOCKET_ERROR) return false;
  }
  return false;
}

std::optional<RawDatagram> DatagramWait::Receive() {
  const auto socket = static_cast<SOCKET>(descriptor_);
  for (int errors = 0; errors < 16; ++errors) {
    u_long waiting = 0;
    if (::ioctlsocket(socket, FIONREAD, &waiting) != 0 || waiting == 0) return std::nullopt;
    sockaddr_in sender{};
    int sender_size = sizeof sender;
    const int size = ::recvfrom(socket, buffer_.data(), static_cast<int>(buffer_.size()), 0,
                                reinterpret_cast<sockaddr*>(&sender), &sender_size);
    if (size >= 0) {
      RawDatagram datagram;
      datagram.data.assign(buffer_.data(), buffer_.data() + size);
      if (sender.sin_family == AF_INET) datagram.sender_ipv4 = ntohl(sender.sin_addr.s_addr);
      return datagram;
    }
    if (::WSAGetLastError() == WSAEWOULDBLOCK) return std::nullopt;
  }
  return std::nullopt;
}

void DatagramWait::Stop() { stopped_.store(true); }

// Winsock has no count of the datagrams it dropped.
std::optional<std::uint64_t> DatagramWait::DroppedBySystem() const { return std::nullopt; }

}  // namespace lanthorn
