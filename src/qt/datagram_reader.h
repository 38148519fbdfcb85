#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <atomic>
#include <cstddef>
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
  // `waiting` runs on the reader thread when the queue stops being empty.
  DatagramReader(qintptr descriptor, std::function<void()> waiting);
  // Stops the thread; what is queued is dropped.
  ~DatagramReader();
  DatagramReader(const DatagramReader&) = delete;
  DatagramReader& operator=(const DatagramReader&) = delete;

  std::optional<ReceivedDatagram> take();
  // Datagrams dropped because the queue was full.
  std::size_t dropped() const { return dropped_.load(); }

 private:
  void run();
  void add(ReceivedDatagram datagram);

  std::function<void()> waiting_;
  std::unique_ptr<DatagramWait> wait_;
  std::mutex mutex_;
  std::deque<ReceivedDatagram> queue_;
  std::size_t queued_bytes_ = 0;
  std::atomic<std::size_t> dropped_{0};
  std::thread thread_;
};

}  // namespace lanthorn
