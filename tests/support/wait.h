#pragma once

#include <functional>

namespace lanthorn::testing {

// Bounds every wait so that a fault fails the test instead of hanging it; no test measures
// time with it.
constexpr int kGuardMs = 10000;

// Handles Qt events until `done` holds or the time is up; true when it holds.
bool WaitFor(const std::function<bool()>& done, int timeout_ms = kGuardMs);

// WaitFor with the guard as its limit.
bool WaitUntil(const std::function<bool()>& done);

// Handles events for `milliseconds`, for checks that something does NOT happen.
void settle(int milliseconds);

}  // namespace lanthorn::testing
