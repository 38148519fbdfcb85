// What the logic relies on from the event loop and its timers, held against the fake loop
// on virtual time and the Qt loop on real time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform_driver.h"

namespace lanthorn::testing {
namespace {

using ::testing::ElementsAre;

using LoopMaker = std::unique_ptr<EventLoop> (*)();

class EventLoopContract : public ::testing::TestWithParam<LoopMaker> {
 protected:
  // Waits on the loop until `done` holds, or until a generous limit has passed on the loop's
  // own clock (a failure then, not a hang). The limit is no measure of speed.
  bool RunUntil(const std::function<bool()>& done) {
    auto limit = loop->CreateTimer();
    bool gave_up = false;
    limit->SetTickHandler([&] { gave_up = true; });
    limit->SetInterval(10000);
    limit->SetEnabled(true);
    while (!done() && !gave_up) loop->WaitForEvents();
    return done();
  }

  // A timer that, like the main window's Dly, switches itself off on its tick; a wait on it
  // lasts until then.
  std::unique_ptr<Timer> OneShot() {
    auto timer = loop->CreateTimer();
    Timer* self = timer.get();
    timer->SetTickHandler([self] { self->SetEnabled(false); });
    return timer;
  }

  std::unique_ptr<EventLoop> loop = GetParam()();
};

TEST_P(EventLoopContract, IntervalZeroNeverTicks_EvenWhenSetWhileRunning) {
  auto zero = loop->CreateTimer();
  auto set_to_zero = loop->CreateTimer();
  auto counting = loop->CreateTimer();
  int zero_ticks = 0, set_to_zero_ticks = 0, counted = 0;
  zero->SetTickHandler([&] { ++zero_ticks; });
  set_to_zero->SetTickHandler([&] { ++set_to_zero_ticks; });
  counting->SetTickHandler([&] { ++counted; });
  zero->SetInterval(0);
  zero->SetEnabled(true);
  set_to_zero->SetInterval(5);
  set_to_zero->SetEnabled(true);
  set_to_zero->SetInterval(0);
  counting->SetInterval(5);
  counting->SetEnabled(true);

  ASSERT_TRUE(RunUntil([&] { return counted >= 10; }));
  EXPECT_EQ(zero_ticks, 0);
  EXPECT_EQ(set_to_zero_ticks, 0);
  // Interval 0 is no switch: the timer still reads as enabled.
  EXPECT_TRUE(zero->enabled());
  EXPECT_EQ(set_to_zero->interval(), 0);
}

TEST_P(EventLoopContract, NewIntervalOrEnablingStartsTheCountAgain) {
  // Restarted every 40 ms, a 400 ms timer never comes due; left alone it ticks.
  auto slow = loop->CreateTimer();
  auto restarter = loop->CreateTimer();
  int slow_ticks = 0, restarts = 0;
  slow->SetTickHandler([&] { ++slow_ticks; });
  restarter->SetTickHandler([&] {
    if (++restarts % 2 == 0) {
      slow->SetInterval(400);
    } else {
      slow->SetEnabled(true);
    }
    if (restarts == 20) restarter->SetEnabled(false);
  });
  slow->SetInterval(400);
  slow->SetEnabled(true);
  restarter->SetInterval(40);
  restarter->SetEnabled(true);

  ASSERT_TRUE(RunUntil([&] { return restarts == 20; }));
  EXPECT_EQ(slow_ticks, 0);
  ASSERT_TRUE(RunUntil([&] { return slow_ticks == 1; }));

  // A long interval cut short takes effect at once.
  auto cut = OneShot();
  cut->SetInterval(1000000);
  cut->SetEnabled(true);
  cut->SetInterval(5);
  EXPECT_TRUE(RunUntil([&] { return !cut->enabled(); }));
}

TEST_P(EventLoopContract, ATickIsNotEnteredAgainWhileItsHandlerWaits) {
  auto timer = loop->CreateTimer();
  auto inner = OneShot();
  int ticks = 0, depth = 0, deepest = 0;
  timer->SetTickHandler([&] {
    ++ticks;
    deepest = std::max(deepest, ++depth);
    if (ticks == 1) {
      // Restarted from its own handler, then a nested wait many intervals long.
      timer->SetInterval(2);
      inner->SetInterval(60);
      inner->SetEnabled(true);
      while (inner->enabled()) loop->WaitForEvents();
    }
    --depth;
  });
  timer->SetInterval(2);
  timer->SetEnabled(true);

  ASSERT_TRUE(RunUntil([&] { return ticks >= 3; }));
  EXPECT_EQ(deepest, 1);
}

TEST_P(EventLoopContract, NestedWaitsOnOneTimerEndTogether) {
  // The outer wait is long; an event inside it starts a short wait on the same timer. The
  // timer's one tick ends both.
  auto delay = loop->CreateTimer();
  Timer* self = delay.get();
  int delay_ticks = 0;
  delay->SetTickHandler([&, self] {
    ++delay_ticks;
    self->SetEnabled(false);
  });
  auto wait = [&](int milliseconds) {
    delay->SetInterval(milliseconds);
    delay->SetEnabled(true);
    while (delay->enabled()) loop->WaitForEvents();
  };
  std::vector<std::string> order;
  auto event = OneShot();
  event->SetTickHandler([&] {
    event->SetEnabled(false);
    wait(20);
    order.push_back("inner ended");
  });
  event->SetInterval(10);
  event->SetEnabled(true);

  wait(60000);
  order.push_back("outer ended");
  EXPECT_THAT(order, ElementsAre("inner ended", "outer ended"));
  EXPECT_EQ(delay_ticks, 1);
}

TEST_P(EventLoopContract, PauseHandlesNothing_AndTheClockSeesIt) {
  auto timer = OneShot();
  timer->SetInterval(1);
  timer->SetEnabled(true);
  const double before = loop->NowMs();
  loop->pause(30);
  EXPECT_GE(loop->NowMs() - before, 30.0);
  EXPECT_TRUE(timer->enabled());  // due, but not handled during the pause
  EXPECT_TRUE(RunUntil([&] { return !timer->enabled(); }));
}

std::string named(const ::testing::TestParamInfo<LoopMaker>&) { return "Loop"; }

INSTANTIATE_TEST_SUITE_P(Fake, EventLoopContract, ::testing::Values(&MakeFakeEventLoop), named);
INSTANTIATE_TEST_SUITE_P(Qt, EventLoopContract, ::testing::Values(&MakeQtEventLoop), named);

}  // namespace
}  // namespace lanthorn::testing
