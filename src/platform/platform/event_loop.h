#pragma once

#include <functional>
#include <memory>

namespace lanthorn {

// A repeating timer. It ticks every interval while enabled; an interval of 0 never ticks.
// Setting the interval or enabling it starts the count again.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetInterval(int milliseconds) = 0;
  virtual int interval() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool enabled() const = 0;
  virtual void SetTickHandler(std::function<void()> handler) = 0;
};

// The user-interface thread's event loop, as the logic sees it.
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Handles the events that are pending now and returns without waiting.
  virtual void ProcessEvents() = 0;
  // Waits until at least one event has arrived and handles what is pending. Waiting loops
  // use this in place of spinning on processEvents().
  virtual void WaitForEvents() = 0;
  // Blocks the thread for the given time; no event is handled meanwhile.
  virtual void pause(int milliseconds) = 0;
  // A monotonic clock in milliseconds, with fractions where the platform has them. Paced
  // work measures against it so that the time its own steps take does not add up.
  virtual double NowMs() const = 0;
  virtual std::unique_ptr<Timer> CreateTimer() = 0;
  // Ends the program at once, from any depth of nested waits. Nothing is saved.
  [[noreturn]] virtual void EndProgram() = 0;
};

}  // namespace lanthorn
