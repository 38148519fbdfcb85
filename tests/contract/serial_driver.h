#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/line_settings.h"
#include "platform/serial_port.h"

namespace lanthorn::testing {

// One serial port implementation together with a device at the far end of the line: a
// device without modem lines, as a pseudo-terminal is.
class SerialDriver {
 public:
  virtual ~SerialDriver() = default;
  virtual std::unique_ptr<SerialPort> create() = 0;
  virtual std::string devicePath() = 0;
  // A path where no device is.
  virtual std::string missingPath() = 0;
  virtual void deviceSends(const Bytes& bytes) = 0;
  // Everything the device received so far.
  virtual Bytes deviceReceived() = 0;
  // The line settings the device is set to; a pseudo-terminal always reports 8 bits and
  // no parity.
  virtual std::optional<LineSettings> deviceLineSettings() = 0;
  // The device goes away.
  virtual void unplug() = 0;
  // Takes this user's access to the device away; false when that cannot be done here.
  virtual bool denyAccess() = 0;
  virtual bool runUntil(const std::function<bool()>& done) = 0;
  virtual void runAWhile() = 0;
};

std::unique_ptr<SerialDriver> makeFakeSerialDriver();
std::unique_ptr<SerialDriver> makePtySerialDriver();

}  // namespace lanthorn::testing
