#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/event_loop.h"

namespace lanthorn {

// Between two announcements or two settings writes of a batch: the modules' and the
// switches' receive buffers are small.
inline constexpr int kBatchSpacingMs = 50;

// The turn of a batch's modules (MacKeyText): each is launched once the batch has room and
// at least kBatchSpacingMs after the last launch that sent something. `pumped` follows every
// pump, the caller's and the timer's, so that the batch can tell whether it is over.
class PacedQueue {
 public:
  using HasRoom = std::function<bool()>;
  // True when something went out; a launch that failed at once leaves the spacing as it was.
  using Launch = std::function<bool(const std::string& mac)>;
  using Pumped = std::function<void()>;

  PacedQueue(EventLoop& loop, HasRoom has_room, Launch launch, Pumped pumped);
  ~PacedQueue();
  PacedQueue(const PacedQueue&) = delete;
  PacedQueue& operator=(const PacedQueue&) = delete;

  // Behind the others; nothing is launched before the next Pump.
  void Push(const std::string& mac);
  // Launches what room and spacing allow now, and times the next launch.
  void Pump();
  // Empties the queue: the MACs that were waiting, in turn.
  std::deque<std::string> TakeWaiting();

  bool empty() const { return waiting_.empty(); }
  // A launch that ends at once may pump again from inside Pump: that pump does nothing, and
  // the batch is not over yet.
  bool pumping() const { return pumping_; }

 private:
  EventLoop& loop_;
  HasRoom has_room_;
  Launch launch_;
  Pumped pumped_;
  std::unique_ptr<Timer> timer_;
  std::deque<std::string> waiting_;
  double last_launch_ = -kBatchSpacingMs;
  bool pumping_ = false;
};

}  // namespace lanthorn
