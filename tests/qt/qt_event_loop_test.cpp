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
  QtEventLoop loop_;
};

TEST_F(QtEventLoopTest, TimerTicksWhileEnabled_AndNeverWithIntervalZero) {
  auto ticking = loop_.createTimer();
  auto zero = loop_.createTimer();
  auto set_to_zero = loop_.createTimer();
  int ticks = 0, zero_ticks = 0, set_to_zero_ticks = 0;
  ticking->setTickHandler([&] {
    if (++ticks == 3) ticking->setEnabled(false);
  });
  zero->setTickHandler([&] { ++zero_ticks; });
  set_to_zero->setTickHandler([&] { ++set_to_zero_ticks; });

  ticking->setInterval(5);
  ticking->setEnabled(true);
  zero->setInterval(0);
  zero->setEnabled(true);
  set_to_zero->setInterval(5);
  set_to_zero->setEnabled(true);
  set_to_zero->setInterval(0);

  ASSERT_TRUE(waitUntil([&] { return ticks == 3; }));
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
  const double before = loop_.nowMs();
  loop_.pause(20);
  // The clock the upload paces itself by sees the whole pause.
  EXPECT_GE(loop_.nowMs() - before, 20.0);
  EXPECT_FALSE(handled);
  loop_.processEvents();
  EXPECT_TRUE(handled);
}

TEST_F(QtEventLoopTest, WaitForEventsSleepsUntilAnEventInsteadOfSpinning) {
  loop_.processEvents();
  bool fired = false;
  QTimer::singleShot(100, [&] { fired = true; });
  int waits = 0;
  while (!fired && waits < 1000) {
    loop_.waitForEvents();
    ++waits;
  }
  EXPECT_TRUE(fired);
  // A spinning wait would go round thousands of times in 100 ms.
  EXPECT_LE(waits, 5);
}

// Leaves a marker in a fully buffered stderr, then ends the program from a timer handler
// two waits deep.
void endProgramFromNestedWait() {
  static struct Teardown {
    ~Teardown() { std::fputs("static destructor ran", stderr); }
  } teardown;
  std::fflush(stderr);
  static char buffer[1 << 16];
  std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
  std::fputs("buffered marker", stderr);

  QtEventLoop loop;
  auto outer = loop.createTimer();
  auto inner = loop.createTimer();
  inner->setTickHandler([&] { loop.endProgram(); });
  outer->setTickHandler([&] {
    inner->setInterval(1);
    inner->setEnabled(true);
    for (;;) loop.waitForEvents();
  });
  outer->setInterval(1);
  outer->setEnabled(true);
  for (;;) loop.waitForEvents();
}

TEST(QtEventLoopDeathTest, EndProgramEndsAtOnceWithCodeZero_AfterFlushingOutput) {
  EXPECT_EXIT(endProgramFromNestedWait(), ::testing::ExitedWithCode(0),
              AllOf(HasSubstr("buffered marker"), Not(HasSubstr("static destructor ran"))));
}

}  // namespace
}  // namespace lanthorn::testing
