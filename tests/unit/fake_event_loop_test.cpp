#include "fake_event_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lanthorn::testing {
namespace {

TEST(FakeEventLoopTest, TimersTickInVirtualTimeAndIntervalZeroNeverTicks) {
  FakeEventLoop loop;
  auto every100 = loop.CreateTimer();
  auto zero = loop.CreateTimer();
  int ticks100 = 0;
  int ticks_zero = 0;
  every100->SetTickHandler([&] { ++ticks100; });
  zero->SetTickHandler([&] { ++ticks_zero; });
  every100->SetInterval(100);
  every100->SetEnabled(true);
  zero->SetInterval(0);
  zero->SetEnabled(true);

  loop.RunFor(1050);
  EXPECT_EQ(ticks100, 10);
  EXPECT_EQ(ticks_zero, 0);
  EXPECT_EQ(loop.now(), 1050);
}

TEST(FakeEventLoopTest, EventsRunInTimeOrderAndWaitingMovesTheClock) {
  FakeEventLoop loop;
  std::vector<std::string> order;
  loop.ScheduleAt(300, [&] { order.push_back("c@" + std::to_string(loop.now())); });
  loop.ScheduleAt(100, [&] { order.push_back("a@" + std::to_string(loop.now())); });
  loop.ScheduleAt(100, [&] { order.push_back("b@" + std::to_string(loop.now())); });

  loop.ProcessEvents();  // nothing is due at 0
  EXPECT_TRUE(order.empty());
  loop.WaitForEvents();
  loop.WaitForEvents();
  loop.WaitForEvents();
  EXPECT_EQ(order, (std::vector<std::string>{"a@100", "b@100", "c@300"}));
  EXPECT_THROW(loop.WaitForEvents(), LoopStalled);
}

TEST(FakeEventLoopTest, PauseMovesTheClockWithoutHandlingEvents) {
  FakeEventLoop loop;
  bool ran = false;
  loop.ScheduleAt(10, [&] { ran = true; });
  loop.pause(500);
  EXPECT_FALSE(ran);
  EXPECT_EQ(loop.now(), 500);
  loop.ProcessEvents();
  EXPECT_TRUE(ran);
}

TEST(FakeEventLoopTest, EndProgramUnwindsNestedWaits) {
  FakeEventLoop loop;
  loop.ScheduleAt(50, [&] { loop.EndProgram(); });
  auto wait_forever = [&] {
    for (;;) loop.WaitForEvents();
  };
  EXPECT_THROW(wait_forever(), ProgramEnded);
  EXPECT_TRUE(loop.program_ended());
}

}  // namespace
}  // namespace lanthorn::testing
