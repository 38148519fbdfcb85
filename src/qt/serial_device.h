#pragma once

#include <optional>
#include <string>

#include "platform/serial_port.h"

namespace lanthorn {

// Why this user cannot open the device at `path` (kNotFound or kPermissionDenied), or
// nothing when no such reason is known. Chosen per system at build time.
std::optional<SerialPortFailure> deviceAccessProblem(const std::string& path);

}  // namespace lanthorn
