#include "fake_event_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lanthorn::testing {
namespace {

TEST(FakeEventLoopTest, TimersTickInVirtualTimeAndIntervalZeroNeverTicks) {
  FakeEventLoop loop;
  auto every100 = loop.createTimer();
  auto zero = loop.createTimer();
  int ticks100 = 0;
  int ticks_zero = 0;
  every100->setTickHandler([&] { ++ticks100; });
  zero->setTickHandler([&] { ++ticks_zero; });
  every100->setInterval(100);
  every100->setEnabled(true);
  zero->setInterval(0);
  zero->setEnabled(true);

  loop.runFor(1050);
  EXPECT_EQ(ticks100, 10);
  EXPECT_EQ(ticks_zero, 0);
  EXPECT_EQ(loop.now(), 1050);
}

TEST(FakeEventLoopTest, EventsRunInTimeOrderAndWaitingMovesTheClock) {
  FakeEventLoop loop;
  std::vector<std::string> order;
  loop.scheduleAt(300, [&] { order.push_back("c@" + std::to_string(loop.now())); });
  loop.scheduleAt(100, [&] { order.push_back("a@" + std::to_string(loop.now())); });
  loop.scheduleAt(100, [&] { order.push_back("b@" + std::to_string(loop.now())); });

  loop.processEvents();  // nothing is due at 0
  EXPECT_TRUE(order.empty());
  loop.waitForEvents();
  loop.waitForEvents();
  loop.waitForEvents();
  EXPECT_EQ(order, (std::vector<std::string>{"a@100", "b@100", "c@300"}));
  EXPECT_THROW(loop.waitForEvents(), LoopStalled);
}

TEST(FakeEventLoopTest, PauseMovesTheClockWithoutHandlingEvents) {
  FakeEventLoop loop;
  bool ran = false;
  loop.scheduleAt(10, [&] { ran = true; });
  loop.pause(500);
  EXPECT_FALSE(ran);
  EXPECT_EQ(loop.now(), 500);
  loop.processEvents();
  EXPECT_TRUE(ran);
}

TEST(FakeEventLoopTest, EndProgramUnwindsNestedWaits) {
  FakeEventLoop loop;
  loop.scheduleAt(50, [&] { loop.endProgram(); });
  auto wait_forever = [&] {
    for (;;) loop.waitForEvents();
  };
  EXPECT_THROW(wait_forever(), ProgramEnded);
  EXPECT_TRUE(loop.programEnded());
}

}  // namespace
}  // namespace lanthorn::testing
