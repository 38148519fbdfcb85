#pragma once

#include <exception>
#include <string>

#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "platform/socket.h"

namespace lanthorn {

// True when `failure` is of one of the `Expected` types.
template <typename... Expected>
bool IsOneOf(const std::exception& failure) {
  return (... || (dynamic_cast<const Expected*>(&failure) != nullptr));
}

// For a trap that swallows the failures it expects: anything else is a fault of the program
// itself, told to diagnostics before the trap swallows it like the rest. `where` names the
// procedure.
template <typename... Expected>
void ReportUnexpected(Diagnostics& diagnostics, const char* where, const std::exception& failure) {
  if (IsOneOf<Expected...>(failure)) return;
  diagnostics.warning(std::string(where) + ": unexpected failure: " + failure.what());
}

}  // namespace lanthorn
