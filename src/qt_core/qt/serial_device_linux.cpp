#include <unistd.h>

#include <QDir>
#include <cerrno>

#include "platform/com_port_names.h"
#include "qt/serial_device.h"

namespace lanthorn {

std::optional<SerialPortFailure> DeviceAccessProblem(const std::string& path) {
  if (::access(path.c_str(), F_OK) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? std::optional(SerialPortFailure::kNotFound)
                                               : std::nullopt;
  }
  if (::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
    return SerialPortFailure::kPermissionDenied;
  }
  return std::nullopt;
}

std::optional<std::size_t> WriteWithoutWaiting(QSerialPort& port, const std::uint8_t* data,
                                               std::size_t size) {
  const int descriptor = static_cast<int>(port.handle());
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(descriptor, data + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      return std::nullopt;
    }
  }
  return done;
}

std::unique_ptr<QSocketNotifier> DeviceRoomNotifier(QSerialPort& port) {
  return std::make_unique<QSocketNotifier>(port.handle(), QSocketNotifier::Write);
}

std::string DefaultComDevicePath(int com_number) { return UnixComDevicePath(com_number); }

std::vector<std::string> PresentSerialDevices() {
  // On-board ports, USB serial adapters and USB modems (CDC ACM).
  const QDir dev("/dev");
  std::vector<std::string> paths;
  for (const QString& name :
       dev.entryList({"ttyS*", "ttyUSB*", "ttyACM*"}, QDir::System | QDir::Files, QDir::Name)) {
    paths.push_back(dev.filePath(name).toStdString());
  }
  return paths;
}

}  // namespace lanthorn
