#include <QSerialPortInfo>

#include "platform/com_port_names.h"
#include "qt/serial_device.h"

namespace lanthorn {

// COM devices carry no file permissions; Qt's own error tells missing from busy.
std::optional<SerialPortFailure> DeviceAccessProblem(const std::string&) { return std::nullopt; }

std::optional<std::size_t> WriteWithoutWaiting(QSerialPort&, const std::uint8_t*, std::size_t) {
  return 0;
}

std::unique_ptr<QSocketNotifier> DeviceRoomNotifier(QSerialPort&) { return nullptr; }

std::string DefaultComDevicePath(int com_number) { return WindowsComDevicePath(com_number); }

// Every adapter is a COM port here already, so none needs a number of ours.
std::vector<std::string> PresentSerialDevices() {
  std::vector<std::string> paths;
  for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
    paths.push_back(port.portName().toStdString());
  }
  return paths;
}

}  // namespace lanthorn
