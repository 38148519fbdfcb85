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
  bool runUntil(const std::function<bool()>& done) {
    auto limit = loop->createTimer();
    bool gave_up = false;
    limit->setTickHandler([&] { gave_up = true; });
    limit->setInterval(10000);
    limit->setEnabled(true);
    while (!done() && !gave_up) loop->waitForEvents();
    return done();
  }

  // A timer that, like the main window's Dly, switches itself off on its tick; a wait on it
  // lasts until then.
  std::unique_ptr<Timer> oneShot() {
    auto timer = loop->createTimer();
    Timer* self = timer.get();
    timer->setTickHandler([self] { self->setEnabled(false); });
    return timer;
  }

  std::unique_ptr<EventLoop> loop = GetParam()();
};

TEST_P(EventLoopContract, IntervalZeroNeverTicks_EvenWhenSetWhileRunning) {
  auto zero = loop->createTimer();
  auto set_to_zero = loop->createTimer();
  auto counting = loop->createTimer();
  int zero_ticks = 0, set_to_zero_ticks = 0, counted = 0;
  zero->setTickHandler([&] { ++zero_ticks; });
  set_to_zero->setTickHandler([&] { ++set_to_zero_ticks; });
  counting->setTickHandler([&] { ++counted; });
  zero->setInterval(0);
  zero->setEnabled(true);
  set_to_zero->setInterval(5);
  set_to_zero->setEnabled(true);
  set_to_zero->setInterval(0);
  counting->setInterval(5);
  counting->setEnabled(true);

  ASSERT_TRUE(runUntil([&] { return counted >= 10; }));
  EXPECT_EQ(zero_ticks, 0);
  EXPECT_EQ(set_to_zero_ticks, 0);
  // Interval 0 is no switch: the timer still reads as enabled.
  EXPECT_TRUE(zero->enabled());
  EXPECT_EQ(set_to_zero->interval(), 0);
}

TEST_P(EventLoopContract, NewIntervalOrEnablingStartsTheCountAgain) {
  // Restarted every 40 ms, a 400 ms timer never comes due; left alone it ticks.
  auto slow = loop->createTimer();
  auto restarter = loop->createTimer();
  int slow_ticks = 0, restarts = 0;
  slow->setTickHandler([&] { ++slow_ticks; });
  restarter->setTickHandler([&] {
    if (++restarts % 2 == 0) {
      slow->setInterval(400);
    } else {
      slow->setEnabled(true);
    }
    if (restarts == 20) restarter->setEnabled(false);
  });
  slow->setInterval(400);
  slow->setEnabled(true);
  restarter->setInterval(40);
  restarter->setEnabled(true);

  ASSERT_TRUE(runUntil([&] { return restarts == 20; }));
  EXPECT_EQ(slow_ticks, 0);
  ASSERT_TRUE(runUntil([&] { return slow_ticks == 1; }));

  // A long interval cut short takes effect at once.
  auto cut = oneShot();
  cut->setInterval(1000000);
  cut->setEnabled(true);
  cut->setInterval(5);
  EXPECT_TRUE(runUntil([&] { return !cut->enabled(); }));
}

TEST_P(EventLoopContract, ATickIsNotEnteredAgainWhileItsHandlerWaits) {
  auto timer = loop->createTimer();
  auto inner = oneShot();
  int ticks = 0, depth = 0, deepest = 0;
  timer->setTickHandler([&] {
    ++ticks;
    deepest = std::max(deepest, ++depth);
    if (ticks == 1) {
      // Restarted from its own handler, then a nested wait many intervals long.
      timer->setInterval(2);
      inner->setInterval(60);
      inner->setEnabled(true);
      while (inner->enabled()) loop->waitForEvents();
    }
    --depth;
  });
  timer->setInterval(2);
  timer->setEnabled(true);

  ASSERT_TRUE(runUntil([&] { return ticks >= 3; }));
  EXPECT_EQ(deepest, 1);
}

TEST_P(EventLoopContract, NestedWaitsOnOneTimerEndTogether) {
  // The outer wait is long; an event inside it starts a short wait on the same timer. The
  // timer's one tick ends both.
  auto delay = loop->createTimer();
  Timer* self = delay.get();
  int delay_ticks = 0;
  delay->setTickHandler([&, self] {
    ++delay_ticks;
    self->setEnabled(false);
  });
  auto wait = [&](int milliseconds) {
    delay->setInterval(milliseconds);
    delay->setEnabled(true);
    while (delay->enabled()) loop->waitForEvents();
  };
  std::vector<std::string> order;
  auto event = oneShot();
  event->setTickHandler([&] {
    event->setEnabled(false);
    wait(20);
    order.push_back("inner ended");
  });
  event->setInterval(10);
  event->setEnabled(true);

  wait(60000);
  order.push_back("outer ended");
  EXPECT_THAT(order, ElementsAre("inner ended", "outer ended"));
  EXPECT_EQ(delay_ticks, 1);
}

TEST_P(EventLoopContract, PauseHandlesNothing_AndTheClockSeesIt) {
  auto timer = oneShot();
  timer->setInterval(1);
  timer->setEnabled(true);
  const double before = loop->nowMs();
  loop->pause(30);
  EXPECT_GE(loop->nowMs() - before, 30.0);
  EXPECT_TRUE(timer->enabled());  // due, but not handled during the pause
  EXPECT_TRUE(runUntil([&] { return !timer->enabled(); }));
}

std::string named(const ::testing::TestParamInfo<LoopMaker>&) { return "Loop"; }

INSTANTIATE_TEST_SUITE_P(Fake, EventLoopContract, ::testing::Values(&makeFakeEventLoop), named);
INSTANTIATE_TEST_SUITE_P(Qt, EventLoopContract, ::testing::Values(&makeQtEventLoop), named);

}  // namespace
}  // namespace lanthorn::testing
