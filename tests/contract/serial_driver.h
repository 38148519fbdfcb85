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
  virtual std::string DevicePath() = 0;
  // A path where no device is.
  virtual std::string MissingPath() = 0;
  virtual void DeviceSends(const Bytes& bytes) = 0;
  // Everything the device received so far.
  virtual Bytes DeviceReceived() = 0;
  // The line settings the device is set to; a pseudo-terminal always reports 8 bits and
  // no parity.
  virtual std::optional<LineSettings> DeviceLineSettings() = 0;
  // The device goes away.
  virtual void unplug() = 0;
  // Takes this user's access to the device away; false when that cannot be done here.
  virtual bool DenyAccess() = 0;
  virtual bool RunUntil(const std::function<bool()>& done) = 0;
  virtual void RunAWhile() = 0;
};

std::unique_ptr<SerialDriver> MakeFakeSerialDriver();
std::unique_ptr<SerialDriver> MakePtySerialDriver();

}  // namespace lanthorn::testing
