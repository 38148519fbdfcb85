#include "qt/datagram_reader.h"

#include "qt/datagram_reader_wait.h"

namespace lanthorn {

namespace {

// Far beyond any burst of answers, but a flood cannot take all memory.
constexpr std::size_t kQueueLimitBytes = std::size_t{64} * 1024 * 1024;

}  // namespace

DatagramReader::DatagramReader(qintptr descriptor, std::function<void()> waiting)
    : waiting_(std::move(waiting)),
      wait_(std::make_unique<DatagramWait>(descriptor)),
      thread_([this] { run(); }) {}

DatagramReader::~DatagramReader() {
  wait_->Stop();
  thread_.join();
}

std::optional<ReceivedDatagram> DatagramReader::take() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  ReceivedDatagram datagram = std::move(queue_.front());
  queue_.pop_front();
  queued_bytes_ -= static_cast<std::size_t>(datagram.data.size());
  return datagram;
}

void DatagramReader::run() {
  while (wait_->Readable()) {
    while (std::optional<RawDatagram> raw = wait_->Receive()) {
      ReceivedDatagram datagram;
      datagram.data = QByteArray(raw->data.data(), static_cast<qsizetype>(raw->data.size()));
      if (raw->sender_ipv4) datagram.sender = QHostAddress(*raw->sender_ipv4);
      if (raw->interface_index) {
        datagram.arrival = {std::move(raw->interface_name), *raw->interface_index};
      }
      add(std::move(datagram));
    }
  }
}

void DatagramReader::add(ReceivedDatagram datagram) {
  bool was_empty = false;
  {
    std::lock_guard lock(mutex_);
    const auto size = static_cast<std::size_t>(datagram.data.size());
    if (queued_bytes_ + size > kQueueLimitBytes) {
      ++dropped_;
      return;
    }
    was_empty = queue_.empty();
    queued_bytes_ += size;
    queue_.push_back(std::move(datagram));
  }
  if (was_empty) waiting_();
}

}  // namespace lanthorn
