#include "qt/qt_event_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTimer>
#include <cstdio>
#include <memory>

#include "qt_test_support.h"

namespace lanthorn::testing {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

class QtEventLoopTest : public ::testing::Test {
 protected:
  QtEventLoop loop;
};

TEST_F(QtEventLoopTest, TimerTicksWhileEnabled_AndNeverWithIntervalZero) {
  auto ticking = loop.CreateTimer();
  auto zero = loop.CreateTimer();
  auto set_to_zero = loop.CreateTimer();
  int ticks = 0, zero_ticks = 0, set_to_zero_ticks = 0;
  ticking->SetTickHandler([&] {
    if (++ticks == 3) ticking->SetEnabled(false);
  });
  zero->SetTickHandler([&] { ++zero_ticks; });
  set_to_zero->SetTickHandler([&] { ++set_to_zero_ticks; });

  ticking->SetInterval(5);
  ticking->SetEnabled(true);
  zero->SetInterval(0);
  zero->SetEnabled(true);
  set_to_zero->SetInterval(5);
  set_to_zero->SetEnabled(true);
  set_to_zero->SetInterval(0);

  ASSERT_TRUE(WaitUntil([&] { return ticks == 3; }));
  settle(50);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(ticking->enabled());
  EXPECT_EQ(zero_ticks, 0);
  EXPECT_TRUE(zero->enabled());
  EXPECT_EQ(set_to_zero_ticks, 0);
  EXPECT_EQ(set_to_zero->interval(), 0);
}

TEST_F(QtEventLoopTest, ProcessEventsHandlesWhatIsPending_PauseHandlesNothing) {
  bool handled = false;
  QTimer::singleShot(0, [&] { handled = true; });
  const double before = loop.NowMs();
  loop.pause(20);
  // The clock the upload paces itself by sees the whole pause.
  EXPECT_GE(loop.NowMs() - before, 20.0);
  EXPECT_FALSE(handled);
  loop.ProcessEvents();
  EXPECT_TRUE(handled);
}

TEST_F(QtEventLoopTest, WaitForEventsSleepsUntilAnEventInsteadOfSpinning) {
  loop.ProcessEvents();
  bool fired = false;
  QTimer::singleShot(100, [&] { fired = true; });
  int waits = 0;
  while (!fired && waits < 1000) {
    loop.WaitForEvents();
    ++waits;
  }
  EXPECT_TRUE(fired);
  // A spinning wait would go round thousands of times in 100 ms.
  EXPECT_LE(waits, 5);
}

// Leaves a marker in a fully buffered stderr, then ends the program from a timer handler
// two waits deep.
void EndProgramFromNestedWait() {
  static struct Teardown {
    ~Teardown() { std::fputs("static destructor ran", stderr); }
  } teardown;
  std::fflush(stderr);
  static char buffer[1 << 16];
  std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
  std::fputs("buffered marker", stderr);

  QtEventLoop loop;
  auto outer = loop.CreateTimer();
  auto inner = loop.CreateTimer();
  inner->SetTickHandler([&] { loop.EndProgram(); });
  outer->SetTickHandler([&] {
    inner->SetInterval(1);
    inner->SetEnabled(true);
    for (;;) loop.WaitForEvents();
  });
  outer->SetInterval(1);
  outer->SetEnabled(true);
  for (;;) loop.WaitForEvents();
}

TEST(QtEventLoopDeathTest, EndProgramEndsAtOnceWithCodeZero_AfterFlushingOutput) {
  EXPECT_EXIT(EndProgramFromNestedWait(), ::testing::ExitedWithCode(0),
              AllOf(HasSubstr("buffered marker"), Not(HasSubstr("static destructor ran"))));
}

}  // namespace
}  // namespace lanthorn::testing
