#include "qt/datagram_reader.h"

#include "qt/datagram_reader_wait.h"

namespace lanthorn {

DatagramReader::DatagramReader(qintptr descriptor, std::function<void()> waiting,
                               std::function<void(std::size_t)> dropped,
                               std::size_t queue_limit_bytes)
    : waiting_(std::move(waiting)),
      dropped_(std::move(dropped)),
      queue_limit_bytes_(queue_limit_bytes),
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

std::uint64_t DatagramReader::lost() const {
  return wait_->DroppedBySystem().value_or(0) + queue_dropped_.load();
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
    // The burst is over: one report for all it lost.
    if (dropped_in_burst_ > 0) {
      if (dropped_) dropped_(dropped_in_burst_);
      dropped_in_burst_ = 0;
    }
  }
}

void DatagramReader::add(ReceivedDatagram datagram) {
  bool was_empty = false;
  {
    std::lock_guard lock(mutex_);
    const auto size = static_cast<std::size_t>(datagram.data.size());
    if (queued_bytes_ + size > queue_limit_bytes_) {
      ++dropped_in_burst_;
      ++queue_dropped_;
      return;
    }
    was_empty = queue_.empty();
    queued_bytes_ += size;
    queue_.push_back(std::move(datagram));
  }
  if (was_empty) waiting_();
}

}  // namespace lanthorn
