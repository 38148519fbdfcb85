#include "qt/serial_device.h"

namespace lanthorn {

// COM devices carry no file permissions; Qt's own error tells missing from busy.
std::optional<SerialPortFailure> deviceAccessProblem(const std::string&) { return std::nullopt; }

}  // namespace lanthorn
