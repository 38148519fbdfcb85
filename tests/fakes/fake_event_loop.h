#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/event_loop.h"

namespace lanthorn::testing {

// Thrown by the fake loop when the program ends, to unwind every nested wait. It is not a
// std::exception, so the logic's own failure traps let it pass.
struct ProgramEnded {};

// Thrown when a wait would last for ever: nothing is scheduled and no timer runs.
struct LoopStalled {};

// An event loop on a virtual clock. Nothing sleeps: waiting moves the clock to the next
// due timer tick or scheduled event, so a 2000 ms wait costs nothing and nested waits keep
// their exact timing.
class FakeEventLoop : public EventLoop {
 public:
  FakeEventLoop();
  ~FakeEventLoop() override;

  void ProcessEvents() override;
  void WaitForEvents() override;
  void pause(int milliseconds) override;
  double NowMs() const override { return static_cast<double>(now_); }
  std::unique_ptr<Timer> CreateTimer() override;
  [[noreturn]] void EndProgram() override;

  std::int64_t now() const { return now_; }
  // Runs `event` as an arrival at the given virtual time (at once if that has passed).
  void ScheduleAt(std::int64_t time, std::function<void()> event);
  void ScheduleAfter(std::int64_t delay, std::function<void()> event) {
    ScheduleAt(now_ + delay, std::move(event));
  }
  // Handles everything due up to `time` and leaves the clock there.
  void RunUntil(std::int64_t time);
  void RunFor(std::int64_t duration) { RunUntil(now_ + duration); }
  bool program_ended() const { return program_ended_; }
  // The live timers in the order they were made, for tests that must hold one back.
  Timer& timer(std::size_t index);
  int ProcessEventsCalls() const { return process_events_calls_; }
  // Every blocking pause, in order.
  const std::vector<int>& pauses() const { return pauses_; }

 private:
  class FakeTimer;
  friend class FakeTimer;

  struct Due {
    std::int64_t time;
    std::uint64_t order;
  };
  // The earliest thing due at or before `limit`, as a callable; empty when none.
  std::function<void()> TakeNextDue(std::int64_t limit);
  std::int64_t NextDueTime() const;

  std::int64_t now_ = 0;
  std::uint64_t next_order_ = 0;
  std::multimap<std::pair<std::int64_t, std::uint64_t>, std::function<void()>> scheduled_;
  std::vector<FakeTimer*> timers_;
  bool program_ended_ = false;
  int process_events_calls_ = 0;
  std::vector<int> pauses_;
};

}  // namespace lanthorn::testing
