#include <QCoreApplication>
#include <atomic>
#include <csignal>

#include "cli/stop_signals.h"

namespace lanthorn::cli {

namespace {

std::atomic<bool> stop_requested{false};

// Windows runs the handler on a thread of its own, from which posting an event is safe.
void OnStopSignal(int) {
  stop_requested = true;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

}  // namespace

void WatchStopSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGBREAK, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

bool StopRequested() { return stop_requested; }

}  // namespace lanthorn::cli
