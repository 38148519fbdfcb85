#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace lanthorn {

// Why a serial port call failed; the permission case lets the program explain how to get
// access to the device.
enum class SerialPortFailure {
  kNotFound,          // no such device
  kPermissionDenied,  // the device exists but this user may not open it
  kBusy,              // another program holds it
  kBadSettings,       // line settings malformed or refused by the device
  kNotOpen,           // the call needs an open port
  kIo,                // reading or writing failed, or the device went away
  kOther,
};

// A failed serial port call, with a reason a person can read.
class SerialPortError : public std::runtime_error {
 public:
  SerialPortError(SerialPortFailure failure, const std::string& reason)
      : std::runtime_error(reason), failure_(failure) {}
  SerialPortFailure failure() const { return failure_; }

 private:
  SerialPortFailure failure_;
};

// Events of a serial port. Unset handlers are not called.
struct SerialPortHandlers {
  // At least the receive threshold of bytes is waiting.
  std::function<void()> receive;
  // The device failed or went away while open; the port is closed by then.
  std::function<void(const SerialPortError& failure)> lost;
  // The device has taken everything written to it.
  std::function<void()> sent;
};

// A serial port opened by its device path ("/dev/ttyUSB0"). Settings are made while
// closed and take effect at open. Bytes pass unchanged, NUL included. Calls that fail
// throw SerialPortError.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  virtual void SetHandlers(SerialPortHandlers handlers) = 0;

  virtual void SetDevicePath(const std::string& path) = 0;
  virtual std::string DevicePath() const = 0;
  // Speed, parity (N, E, O, M, S), data bits (5-8) and stop bits (1, 1.5, 2) as
  // "19200,N,8,1"; malformed text fails with kBadSettings.
  virtual void SetLineSettings(const std::string& settings) = 0;
  virtual std::string line_settings() const = 0;
  // Bytes held for reading before the device is left to buffer the rest itself.
  virtual void SetReceiveBufferSize(int bytes) = 0;
  // Bytes waiting that raise the receive event; 0 raises none.
  virtual void SetReceiveThreshold(int bytes) = 0;
  // Modem line levels to set at open (and at once while open).
  virtual void SetDtr(bool on) = 0;
  virtual void SetRts(bool on) = 0;
  // Why the DTR/RTS levels could not be set on the open device, for instance because it
  // has no modem lines; nothing when they were set. Such a device still opens.
  virtual std::optional<std::string> ModemLineProblem() const = 0;

  virtual void open() = 0;
  virtual bool IsOpen() const = 0;
  // Harmless on a closed port.
  virtual void close() = 0;
  virtual int BytesWaiting() const = 0;
  // At most max_bytes of what is waiting; empty when nothing is.
  virtual Bytes read(int max_bytes) = 0;
  // Queued when the device takes no more for now; never refused for that.
  virtual void write(const Bytes& data) = 0;
  // Bytes written that the device has not taken yet.
  virtual int BytesToSend() const = 0;
};

class SerialPortFactory {
 public:
  virtual ~SerialPortFactory() = default;
  virtual std::unique_ptr<SerialPort> CreateSerialPort() = 0;
  // The device of COM `com_number` (1-64) when no mapping says otherwise.
  virtual std::string DefaultDevicePath(int com_number) const = 0;
  // Serial devices present now (device nodes, not whether they can be opened), so that
  // adapters outside the default numbering can be given a COM number.
  virtual std::vector<std::string> PresentDevicePaths() const = 0;
};

}  // namespace lanthorn
