#include "wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace lanthorn::testing {

bool WaitFor(const std::function<bool()>& done, int timeout_ms) {
  const QDeadlineTimer deadline(timeout_ms);
  // The heartbeat keeps the blocking wait from outliving the deadline.
  QTimer heartbeat;
  heartbeat.start(10);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

bool WaitUntil(const std::function<bool()>& done) { return WaitFor(done); }

void settle(int milliseconds) {
  WaitFor([] { return false; }, milliseconds);
}

}  // namespace lanthorn::testing
