#include <unistd.h>

#include <cerrno>

#include "qt/serial_device.h"

namespace lanthorn {

std::optional<SerialPortFailure> deviceAccessProblem(const std::string& path) {
  if (::access(path.c_str(), F_OK) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? std::optional(SerialPortFailure::kNotFound)
                                               : std::nullopt;
  }
  if (::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
    return SerialPortFailure::kPermissionDenied;
  }
  return std::nullopt;
}

}  // namespace lanthorn
