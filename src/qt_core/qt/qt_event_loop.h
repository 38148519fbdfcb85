#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/event_loop.h"

namespace lanthorn {

// Timer on a QTimer. A tick whose handler is still running (inside a nested wait) is
// skipped rather than started again on top of it.
class QtTimer : public Timer {
 public:
  QtTimer();

  void SetInterval(int milliseconds) override;
  int interval() const override { return interval_; }
  void SetEnabled(bool enabled) override;
  bool enabled() const override { return enabled_; }
  void SetTickHandler(std::function<void()> handler) override { handler_ = std::move(handler); }

 private:
  void restart();
  void tick();

  QTimer timer_;
  int interval_ = 0;
  bool enabled_ = false;
  bool in_tick_ = false;
  std::function<void()> handler_;
};

// The user-interface thread's Qt event loop.
class QtEventLoop : public EventLoop {
 public:
  QtEventLoop() { clock_.start(); }

  void ProcessEvents() override;
  void WaitForEvents() override;
  void pause(int milliseconds) override;
  double NowMs() const override { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }
  std::unique_ptr<Timer> CreateTimer() override;
  [[noreturn]] void EndProgram() override;

 private:
  QElapsedTimer clock_;
};

}  // namespace lanthorn
