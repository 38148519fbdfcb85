#include "qt_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>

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

bool EventLog::has(const std::string& event) const {
  return std::find(events.begin(), events.end(), event) != events.end();
}

SocketHandlers logInto(EventLog& log) {
  SocketHandlers handlers;
  handlers.dataArrival = [&log](long bytes) {
    log.events.push_back("data " + std::to_string(bytes));
  };
  handlers.connect = [&log] { log.events.push_back("connect"); };
  handlers.connectionRequest = [&log](long) { log.events.push_back("request"); };
  handlers.close = [&log] { log.events.push_back("close"); };
  handlers.error = [&log](int number, const std::string&) {
    log.events.push_back("error " + std::to_string(number));
  };
  return handlers;
}

int errorNumberOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const SocketError& failure) {
    return failure.number();
  }
  return 0;
}

}  // namespace lanthorn::testing
