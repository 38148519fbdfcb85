#pragma once

#include <QSerialPort>
#include <QSocketNotifier>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace lanthorn {

// Why this user cannot open the device at `path` (kNotFound or kPermissionDenied), or
// nothing when no such reason is known. Chosen per system at build time.
std::optional<SerialPortFailure> DeviceAccessProblem(const std::string& path);

// Writes what the open port's device takes at once, without waiting; nothing when the
// device failed. Where the system offers no such write, 0 (everything goes through Qt).
std::optional<std::size_t> WriteWithoutWaiting(QSerialPort& port, const std::uint8_t* data,
                                               std::size_t size);

// Activated when the open port's device has room for more writes without waiting; nothing
// where the system has no such signal (Qt then queues what the device did not take).
std::unique_ptr<QSocketNotifier> DeviceRoomNotifier(QSerialPort& port);

// The device of COM `com_number` on this system when nothing maps it elsewhere.
std::string DefaultComDevicePath(int com_number);

// Serial device nodes present on this system, in name order.
std::vector<std::string> PresentSerialDevices();

}  // namespace lanthorn
