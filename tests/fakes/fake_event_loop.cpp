#include "fake_event_loop.h"

#include <algorithm>
#include <limits>

namespace lanthorn::testing {

class FakeEventLoop::FakeTimer : public Timer {
 public:
  explicit FakeTimer(FakeEventLoop& loop) : loop_(&loop) { loop_->timers_.push_back(this); }
  ~FakeTimer() override {
    if (loop_ == nullptr) return;
    auto& timers = loop_->timers_;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
  }

  void SetInterval(int milliseconds) override {
    interval_ = milliseconds;
    restart();
  }
  int interval() const override { return interval_; }
  void SetEnabled(bool enabled) override {
    enabled_ = enabled;
    restart();
  }
  bool enabled() const override { return enabled_; }
  void SetTickHandler(std::function<void()> handler) override { handler_ = std::move(handler); }

  bool running() const { return enabled_ && interval_ > 0 && !in_tick_; }
  std::int64_t due() const { return due_; }
  std::uint64_t order() const { return order_; }

  void tick() {
    due_ += interval_;
    order_ = loop_->next_order_++;
    if (!handler_) return;
    in_tick_ = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{in_tick_};
    handler_();
  }

  void detach() { loop_ = nullptr; }

 private:
  void restart() {
    due_ = loop_->now_ + interval_;
    order_ = loop_->next_order_++;
  }

  FakeEventLoop* loop_;
  int interval_ = 0;
  bool enabled_ = false;
  bool in_tick_ = false;
  std::int64_t due_ = 0;
  std::uint64_t order_ = 0;
  std::function<void()> handler_;
};

FakeEventLoop::FakeEventLoop() = default;

FakeEventLoop::~FakeEventLoop() {
  for (FakeTimer* timer : timers_) timer->detach();
}

Timer& FakeEventLoop::timer(std::size_t index) { return *timers_.at(index); }

std::unique_ptr<Timer> FakeEventLoop::CreateTimer() { return std::make_unique<FakeTimer>(*this); }

void FakeEventLoop::ScheduleAt(std::int64_t time, std::function<void()> event) {
  scheduled_.emplace(std::make_pair(std::max(time, now_), next_order_++), std::move(event));
}

std::int64_t FakeEventLoop::NextDueTime() const {
  std::int64_t next = std::numeric_limits<std::int64_t>::max();
  if (!scheduled_.empty()) next = scheduled_.begin()->first.first;
  for (const FakeTimer* timer : timers_) {
    if (timer->running()) next = std::min(next, timer->due());
  }
  return next;
}

std::function<void()> FakeEventLoop::TakeNextDue(std::int64_t limit) {
  FakeTimer* timer_due = nullptr;
  for (FakeTimer* timer : timers_) {
    if (!timer->running() || timer->due() > limit) continue;
    if (timer_due == nullptr || std::make_pair(timer->due(), timer->order()) <
                                    std::make_pair(timer_due->due(), timer_due->order())) {
      timer_due = timer;
    }
  }
  auto event = scheduled_.begin();
  const bool event_due = event != scheduled_.end() && event->first.first <= limit;
  if (event_due && (timer_due == nullptr ||
                    event->first < std::make_pair(timer_due->due(), timer_due->order()))) {
    std::function<void()> run = std::move(event->second);
    now_ = std::max(now_, event->first.first);
    scheduled_.erase(event);
    return run;
  }
  if (timer_due == nullptr) return {};
  now_ = std::max(now_, timer_due->due());
  return [timer_due] { timer_due->tick(); };
}

void FakeEventLoop::ProcessEvents() {
  ++process_events_calls_;
  // Only what is due now; what becomes due while handling waits for the next call.
  while (auto next = TakeNextDue(now_)) {
    next();
  }
}

void FakeEventLoop::WaitForEvents() {
  const std::int64_t next = NextDueTime();
  if (next == std::numeric_limits<std::int64_t>::max()) throw LoopStalled{};
  if (auto event = TakeNextDue(next)) event();
}

void FakeEventLoop::pause(int milliseconds) {
  pauses_.push_back(milliseconds);
  now_ += milliseconds;
}

void FakeEventLoop::RunUntil(std::int64_t time) {
  while (auto next = TakeNextDue(time)) next();
  now_ = std::max(now_, time);
}

void FakeEventLoop::EndProgram() {
  program_ended_ = true;
  throw ProgramEnded{};
}

}  // namespace lanthorn::testing
