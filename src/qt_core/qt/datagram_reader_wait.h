#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lanthorn {

// A datagram as the system handed it over: plain bytes and addresses, no Qt, so that each
// system's half builds and is tested on its own (the Windows one with the core build).
// What else a system can tell about a datagram (such as the interface it arrived on) is
// added here as an optional field that a system which cannot tell leaves empty.
struct RawDatagram {
  std::vector<char> data;
  // The sender's IPv4 address in host byte order; empty when the sender was not IPv4.
  std::optional<std::uint32_t> sender_ipv4;
  // The interface it arrived on, by the system's index and name; empty where the system
  // does not tell.
  std::optional<int> interface_index;
  std::string interface_name;
};

// The system's half of DatagramReader: waits on a bound UDP socket and reads from it. The
// descriptor is a file descriptor on Linux and a SOCKET on Windows; the caller keeps it open
// for the life of this object.
class DatagramWait {
 public:
  explicit DatagramWait(std::intptr_t descriptor);
  ~DatagramWait();
  DatagramWait(const DatagramWait&) = delete;
  DatagramWait& operator=(const DatagramWait&) = delete;

  // Blocks until a datagram may be there (true) or Stop() was called (false).
  bool Readable();
  // One datagram, whole, without blocking; nothing when none is waiting.
  std::optional<RawDatagram> Receive();
  // Makes Readable() return false from now on; callable from any thread.
  void Stop();
  // How many datagrams the system has dropped on the socket since it was opened because
  // its receive buffer was full; empty where the system does not tell. Callable from any
  // thread.
  std::optional<std::uint64_t> DroppedBySystem() const;

 private:
  std::intptr_t descriptor_;
  int wake_ = -1;
  std::atomic<bool> stopped_{false};
  std::vector<char> buffer_;
};

}  // namespace lanthorn
