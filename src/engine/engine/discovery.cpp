#include "engine/discovery.h"

namespace lanthorn {

Discovery::Discovery(ConfigChannel& channel, EventLoop& loop, DiscoveryListener& listener)
    : channel_(channel),
      loop_(loop),
      listener_(listener),
      wait_(loop.CreateTimer()),
      loss_check_(loop.CreateTimer()) {
  wait_->SetTickHandler([this] { End(false); });
  loss_check_->SetTickHandler([this] { CheckForLoss(); });
}

Discovery::~Discovery() {
  // Quietly: the listener may be going away too.
  wait_->SetEnabled(false);
  loss_check_->SetEnabled(false);
  waiter_.reset();
}

void Discovery::Start(const DiscoveryOptions& options) {
  Cancel();
  found_.clear();
  macs_.clear();
  lost_ = 0;
  recovered_ = 0;
  asked_again_ = false;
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
  wait_->SetInterval(options.wait_ms);
  wait_->SetEnabled(options.wait_ms > 0);
  if (options.send_find) {
    first_asked_ = last_asked_ = loop_.NowMs();
    lost_at_last_ask_ = channel_.AnswersLost();
    loss_check_->SetInterval(kLossCheckMs);
    loss_check_->SetEnabled(true);
  }
}

void Discovery::Cancel() {
  if (running()) End(true);
}

void Discovery::Take(const ConfigArrival& answer) {
  if (!macs_.insert(answer.mac()).second) return;
  if (asked_again_) ++recovered_;
  found_.push_back(answer);
  listener_.OnBoardFound(answer);
}

void Discovery::CheckForLoss() {
  const double now = loop_.NowMs();
  if (now - first_asked_ > kAskAgainUntilMs) {
    loss_check_->SetEnabled(false);
    return;
  }
  const std::uint64_t lost = channel_.AnswersLost();
  if (lost == lost_at_last_ask_ || now - last_asked_ < kAskAgainSpacingMs) return;
  lost_ += lost - lost_at_last_ask_;
  lost_at_last_ask_ = lost;
  last_asked_ = now;
  asked_again_ = true;
  try {
    channel_.Send(BuildFindMessage());
  } catch (const SocketError&) {
    // The search goes on with what the first FIND brings.
  }
  listener_.OnAnswersLost();
}

void Discovery::End(bool cancelled) {
  if (!running()) return;
  wait_->SetEnabled(false);
  loss_check_->SetEnabled(false);
  waiter_.reset();
  listener_.OnDiscoveryEnded(cancelled);
}

}  // namespace lanthorn
