#pragma once

#include <functional>
#include <string>

#include "platform/bytes.h"

namespace lanthorn::testing {

// Handles events until `done` holds. Gives up after a generous limit so that a missing
// event fails the test instead of hanging it; the limit is no measure of speed.
bool waitUntil(const std::function<bool()>& done);

// Handles events for `milliseconds`, for checks that something does NOT happen.
void settle(int milliseconds);

Bytes bytesOf(const std::string& text);
std::string textOf(const Bytes& bytes);

}  // namespace lanthorn::testing
