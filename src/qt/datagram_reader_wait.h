#pragma once

#include <atomic>
#include <optional>
#include <vector>

#include "qt/datagram_reader.h"

namespace lanthorn {

// The system's part of DatagramReader: waiting on the descriptor and reading from it.
class DatagramReader::Wait {
 public:
  explicit Wait(qintptr descriptor);
  ~Wait();
  Wait(const Wait&) = delete;
  Wait& operator=(const Wait&) = delete;

  // Blocks until a datagram may be there (true) or stop() was called (false).
  bool readable();
  // One datagram, whole, without blocking; nothing when none is waiting.
  std::optional<ReceivedDatagram> receive();
  // Makes readable() return false from now on; callable from any thread.
  void stop();

 private:
  qintptr descriptor_;
  int wake_ = -1;
  std::atomic<bool> stopped_{false};
  std::vector<char> buffer_;
};

}  // namespace lanthorn
