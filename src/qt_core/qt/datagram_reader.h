#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/network_interfaces.h"

namespace lanthorn {

class DatagramWait;

// A datagram as it was taken off the socket.
struct ReceivedDatagram {
  QByteArray data;
  QHostAddress sender;
  InterfaceId arrival;  // where it came in; unknown when the system does not tell
};

// Empties a bound UDP socket's kernel receive buffer on a thread of its own into a queue
// that the owner's thread takes from, so that a burst of datagrams is not lost while that
// thread is busy. Only this thread reads the descriptor.
class DatagramReader {
 public:
  // Far beyond any burst of answers, but a flood cannot take all memory.
  static constexpr std::size_t kQueueLimitBytes = std::size_t{64} * 1024 * 1024;

  // `waiting` runs on the reader thread when the queue stops being empty. `dropped` runs
  // there too, after a burst in which datagrams were dropped because the queue held
  // `queue_limit_bytes`, with how many were.
  DatagramReader(qintptr descriptor, std::function<void()> waiting,
                 std::function<void(std::size_t count)> dropped = {},
                 std::size_t queue_limit_bytes = kQueueLimitBytes);
  // Stops the thread; what is queued is dropped.
  ~DatagramReader();
  DatagramReader(const DatagramReader&) = delete;
  DatagramReader& operator=(const DatagramReader&) = delete;

  std::optional<ReceivedDatagram> take();
  // Datagrams lost before the owner took them: dropped by the system while its buffer was
  // full (as far as the system tells), or here because the queue was full.
  std::uint64_t lost() const;

 private:
  void run();
  void add(ReceivedDatagram datagram);

  std::function<void()> waiting_;
  std::function<void(std::size_t)> dropped_;
  const std::size_t queue_limit_bytes_;
  std::unique_ptr<DatagramWait> wait_;
  std::mutex mutex_;
  std::deque<ReceivedDatagram> queue_;
  std::size_t queued_bytes_ = 0;
  std::size_t dropped_in_burst_ = 0;  // reader thread only
  std::atomic<std::uint64_t> queue_dropped_{0};
  std::thread thread_;
};

}  // namespace lanthorn
