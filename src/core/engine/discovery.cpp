#include "engine/discovery.h"

namespace lanthorn {

Discovery::Discovery(ConfigChannel& channel, EventLoop& loop, DiscoveryListener& listener)
    : channel_(channel), listener_(listener), wait_(loop.createTimer()) {
  wait_->setTickHandler([this] { End(false); });
}

Discovery::~Discovery() {
  // Quietly: the listener may be going away too.
  wait_->setEnabled(false);
  waiter_.reset();
}

void Discovery::Start(const DiscoveryOptions& options) {
  Cancel();
  found_.clear();
  macs_.clear();
  auto waiter = channel_.Wait(AnswerKind::kImin, std::nullopt,
                              [this](const ConfigArrival& answer) { Take(answer); });
  // Registered before FIND goes out: a module on this PC may answer at once.
  waiter_ = std::move(waiter);
  if (options.send_find) {
    try {
      channel_.Send(BuildFindMessage());
    } catch (...) {
      waiter_.reset();
      throw;
    }
  }
  wait_->setInterval(options.wait_ms);
  wait_->setEnabled(options.wait_ms > 0);
}

void Discovery::Cancel() {
  if (running()) End(true);
}

void Discovery::Take(const ConfigArrival& answer) {
  if (!macs_.insert(answer.mac()).second) return;
  found_.push_back(answer);
  listener_.OnBoardFound(answer);
}

void Discovery::End(bool cancelled) {
  if (!running()) return;
  wait_->setEnabled(false);
  waiter_.reset();
  listener_.OnDiscoveryEnded(cancelled);
}

}  // namespace lanthorn
