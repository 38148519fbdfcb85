// The system's half of the datagram reader on real loopback sockets, without Qt. Runs on
// Linux and, in the Windows core build, under Wine.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qt/datagram_reader_wait.h"

namespace lanthorn {
namespace {

#ifdef _WIN32
using Descriptor = SOCKET;
constexpr Descriptor kNoSocket = INVALID_SOCKET;
void CloseSocket(Descriptor socket) { ::closesocket(socket); }
#else
using Descriptor = int;
constexpr Descriptor kNoSocket = -1;
void CloseSocket(Descriptor socket) { ::close(socket); }
#endif

constexpr std::uint32_t kLoopback = 0x7F000001;  // 127.0.0.1

// A UDP socket bound to 127.0.0.1 on a port the system picks, closed when it goes.
class LoopbackUdp {
 public:
  LoopbackUdp() : socket_(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
    if (socket_ == kNoSocket) return;
    // Room for the whole burst even if the reader falls behind.
    const int buffer_bytes = 4 * 1024 * 1024;
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&buffer_bytes),
                 sizeof buffer_bytes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kLoopback);
    socklen_t size = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      CloseSocket(socket_);
      socket_ = kNoSocket;
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackUdp() {
    if (socket_ != kNoSocket) CloseSocket(socket_);
  }
  LoopbackUdp(const LoopbackUdp&) = delete;
  LoopbackUdp& operator=(const LoopbackUdp&) = delete;

  bool ok() const { return socket_ != kNoSocket; }
  void SetReceiveBuffer(int bytes) {
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes),
                 sizeof bytes);
  }
  std::intptr_t descriptor() const { return static_cast<std::intptr_t>(socket_); }

  bool SendTo(const LoopbackUdp& to, const std::string& data) const {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kLoopback);
    address.sin_port = htons(to.port_);
    const long long sent = ::sendto(socket_, data.data(), static_cast<int>(data.size()), 0,
                                    reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return sent == static_cast<long long>(data.size());
  }

 private:
  Descriptor socket_;
  std::uint16_t port_ = 0;
};

class DatagramWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    WSADATA data;
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
#endif
  }
  void TearDown() override {
#ifdef _WIN32
    ::WSACleanup();
#endif
  }
};

// Datagram `index` of a burst: its number first, then a length that differs from its
// neighbours', so that a cut or merged datagram shows.
std::string BurstDatagram(int index) {
  std::string data = std::to_string(index) + ":";
  data.append(static_cast<std::size_t>(1 + (index * 37) % 1400),
              static_cast<char>('a' + index % 26));
  return data;
}

TEST_F(DatagramWaitTest, ABurstArrivesWholeAndInOrderWithItsSender) {
  constexpr int kBurst = 500;
  LoopbackUdp receiver;
  LoopbackUdp sender;
  ASSERT_TRUE(receiver.ok() && sender.ok());

  DatagramWait wait(receiver.descriptor());
  std::mutex mutex;
  std::vector<RawDatagram> received;
  std::thread reader([&] {
    while (wait.Readable()) {
      while (std::optional<RawDatagram> datagram = wait.Receive()) {
        std::lock_guard lock(mutex);
        received.push_back(std::move(*datagram));
      }
    }
  });
  for (int i = 0; i < kBurst; ++i) ASSERT_TRUE(sender.SendTo(receiver, BurstDatagram(i))) << i;

  // Bounded, so that a lost datagram fails the test instead of hanging it.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    {
      std::lock_guard lock(mutex);
      if (received.size() >= kBurst) break;
    }
    if (std::chrono::steady_clock::now() > give_up) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  wait.Stop();
  reader.join();

  ASSERT_EQ(received.size(), static_cast<std::size_t>(kBurst));
  for (int i = 0; i < kBurst; ++i) {
    const RawDatagram& datagram = received[static_cast<std::size_t>(i)];
    EXPECT_EQ(std::string(datagram.data.begin(), datagram.data.end()), BurstDatagram(i)) << i;
    EXPECT_EQ(datagram.sender_ipv4, kLoopback) << i;
  }
}

TEST_F(DatagramWaitTest, StopEndsAWaitThatNothingArrivesFor) {
  LoopbackUdp receiver;
  ASSERT_TRUE(receiver.ok());
  DatagramWait wait(receiver.descriptor());
  bool readable = true;
  std::thread waiting([&] { readable = wait.Readable(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  wait.Stop();
  waiting.join();
  EXPECT_FALSE(readable);
  EXPECT_FALSE(wait.Receive().has_value());
}

#ifndef _WIN32
// The system's count of the datagrams it dropped for want of buffer, at any moment, so that a
// search can tell it lost answers even when nothing arrives after the loss.
TEST_F(DatagramWaitTest, TellsHowManyDatagramsTheSystemDroppedForWantOfBuffer) {
  constexpr int kBurst = 200;
  LoopbackUdp receiver;
  LoopbackUdp sender;
  ASSERT_TRUE(receiver.ok() && sender.ok());
  receiver.SetReceiveBuffer(4096);
  DatagramWait wait(receiver.descriptor());
  EXPECT_EQ(wait.DroppedBySystem(), 0u);
  for (int i = 0; i < kBurst; ++i) ASSERT_TRUE(sender.SendTo(receiver, BurstDatagram(i))) << i;
  const std::optional<std::uint64_t> dropped = wait.DroppedBySystem();

  int queued = 0;
  while (wait.Receive()) ++queued;
  ASSERT_GT(queued, 0);
  ASSERT_LT(queued, kBurst);
  EXPECT_EQ(dropped, static_cast<std::uint64_t>(kBurst - queued));
}
#endif

}  // namespace
}  // namespace lanthorn
