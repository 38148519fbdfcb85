#include "qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "qt/handler_call.h"

namespace lanthorn {

QtTimer::QtTimer() {
  // A coarse timer may fire 5% early, which would cut the search and save waits short.
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
}

void QtTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  restart();
}

void QtTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  restart();
}

void QtTimer::restart() {
  timer_.stop();
  if (enabled_ && interval_ > 0) timer_.start(interval_);
}

void QtTimer::tick() {
  // Qt itself skips a timer that is still in its handler, but not once the handler has
  // restarted it under a new timer id.
  if (in_tick_) return;
  in_tick_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{in_tick_};
  CallHandler("Timer", "Tick", handler_);
}

void QtEventLoop::ProcessEvents() { QCoreApplication::processEvents(); }

void QtEventLoop::WaitForEvents() {
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtEventLoop::pause(int milliseconds) {
  if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}

std::unique_ptr<Timer> QtEventLoop::CreateTimer() { return std::make_unique<QtTimer>(); }

void QtEventLoop::EndProgram() {
  // Straight out, from however deep in nested waits: no destructors, nothing saved. Only
  // what was already written to the standard streams is let out first.
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();
  std::fflush(nullptr);
  std::_Exit(EXIT_SUCCESS);
}

}  // namespace lanthorn
