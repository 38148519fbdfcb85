#include "qt_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace lanthorn::testing {

namespace {

constexpr int kGiveUpMilliseconds = 10000;

// Handles events until `done` holds or `deadline` passes; a heartbeat timer keeps the
// blocking wait from outliving the deadline.
bool waitWithDeadline(const std::function<bool()>& done, QDeadlineTimer deadline) {
  QTimer heartbeat;
  heartbeat.start(10);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace

bool waitUntil(const std::function<bool()>& done) {
  return waitWithDeadline(done, QDeadlineTimer(kGiveUpMilliseconds));
}

void settle(int milliseconds) {
  waitWithDeadline([] { return false; }, QDeadlineTimer(milliseconds));
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace lanthorn::testing
