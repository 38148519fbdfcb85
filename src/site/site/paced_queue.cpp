#include "site/paced_queue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lanthorn {

PacedQueue::PacedQueue(EventLoop& loop, HasRoom has_room, Launch launch, Pumped pumped)
    : loop_(loop),
      has_room_(std::move(has_room)),
      launch_(std::move(launch)),
      pumped_(std::move(pumped)),
      timer_(loop.CreateTimer()) {
  timer_->SetTickHandler([this] {
    timer_->SetEnabled(false);
    Pump();
  });
}

PacedQueue::~PacedQueue() { timer_->SetEnabled(false); }

void PacedQueue::Push(const std::string& mac) { waiting_.push_back(mac); }

void PacedQueue::Pump() {
  if (pumping_) return;
  pumping_ = true;
  while (!waiting_.empty() && has_room_()) {
    const double due = last_launch_ + kBatchSpacingMs;
    if (loop_.NowMs() < due) {
      timer_->SetInterval(std::max(1, static_cast<int>(std::ceil(due - loop_.NowMs()))));
      timer_->SetEnabled(true);
      break;
    }
    const std::string mac = waiting_.front();
    waiting_.pop_front();
    if (launch_(mac)) last_launch_ = loop_.NowMs();
  }
  pumping_ = false;
  pumped_();
}

std::deque<std::string> PacedQueue::TakeWaiting() {
  timer_->SetEnabled(false);
  return std::exchange(waiting_, {});
}

}  // namespace lanthorn
