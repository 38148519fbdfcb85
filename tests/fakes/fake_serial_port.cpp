#include "fake_serial_port.h"

#include <algorithm>
#include <stdexcept>

#include "platform/com_port_names.h"

namespace lanthorn::testing {

FakeSerialPort::FakeSerialPort(FakeSerialPortFactory& factory) : factory_(factory) {
  factory_.ports_.push_back(this);
}

FakeSerialPort::~FakeSerialPort() {
  auto& ports = factory_.ports_;
  ports.erase(std::remove(ports.begin(), ports.end(), this), ports.end());
}

FakeSerialDevice& FakeSerialPort::device() { return factory_.device(path_); }

void FakeSerialPort::SetDevicePath(const std::string& path) {
  if (open_) {
    throw SerialPortError(SerialPortFailure::kOther,
                          "Close the port before choosing another device");
  }
  path_ = path;
}

void FakeSerialPort::SetLineSettings(const std::string& settings) {
  const auto parsed = ParseLineSettings(settings);
  if (!parsed) {
    throw SerialPortError(SerialPortFailure::kBadSettings,
                          "Not valid line settings: \"" + settings + "\"");
  }
  line_settings_ = *parsed;
  line_settings_text_ = settings;
  if (open_) device().line_settings = line_settings_;
}

void FakeSerialPort::SetDtr(bool on) {
  dtr_ = on;
  if (open_) ApplyModemLines();
}

void FakeSerialPort::SetRts(bool on) {
  rts_ = on;
  if (open_) ApplyModemLines();
}

void FakeSerialPort::ApplyModemLines() {
  FakeSerialDevice& line = device();
  if (!line.has_modem_lines) {
    modem_line_problem_ = "The device refused the modem lines (DTR/RTS)";
    return;
  }
  modem_line_problem_.reset();
  line.dtr = dtr_;
  line.rts = rts_;
}

void FakeSerialPort::open() {
  if (open_) throw SerialPortError(SerialPortFailure::kOther, "The port is already open");
  if (path_.empty()) throw SerialPortError(SerialPortFailure::kNotFound, "No device chosen");
  auto scripted = factory_.open_failures_.find(path_);
  if (scripted != factory_.open_failures_.end()) {
    const SerialPortError failure = scripted->second;
    factory_.open_failures_.erase(scripted);
    throw failure;
  }
  if (!factory_.has(path_)) {
    throw SerialPortError(SerialPortFailure::kNotFound, path_ + ": No such file or directory");
  }
  FakeSerialDevice& line = device();
  if (line.access_denied) {
    throw SerialPortError(SerialPortFailure::kPermissionDenied, path_ + ": Permission denied");
  }
  if (line.held_elsewhere || factory_.OpenPort(path_) != nullptr) {
    throw SerialPortError(SerialPortFailure::kBusy, path_ + ": Device or resource busy");
  }
  open_ = true;
  input_.clear();
  ++line.opens;
  line.line_settings = line_settings_;
  ApplyModemLines();
}

void FakeSerialPort::close() {
  open_ = false;
  input_.clear();
  unsent_.clear();
  modem_line_problem_.reset();
}

Bytes FakeSerialPort::read(int max_bytes) {
  if (!open_) throw SerialPortError(SerialPortFailure::kNotOpen, "Read needs an open port");
  const auto n =
      std::min<std::size_t>(input_.size(), static_cast<std::size_t>(std::max(0, max_bytes)));
  Bytes data(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
  return data;
}

void FakeSerialPort::write(const Bytes& data) {
  if (!open_) throw SerialPortError(SerialPortFailure::kNotOpen, "Write needs an open port");
  Bytes& taken = device().stalled ? unsent_ : device().written;
  taken.insert(taken.end(), data.begin(), data.end());
}

void FakeSerialPort::TakeUnsent() {
  Bytes& written = device().written;
  written.insert(written.end(), unsent_.begin(), unsent_.end());
  const bool any = !unsent_.empty();
  unsent_.clear();
  if (any && handlers_.sent) handlers_.sent();
}

void FakeSerialPort::receive(const Bytes& bytes) {
  input_.insert(input_.end(), bytes.begin(), bytes.end());
  // Like the real port: raised again only while the handler keeps taking bytes.
  while (open_ && receive_threshold_ > 0 && static_cast<int>(input_.size()) >= receive_threshold_) {
    const std::size_t waiting = input_.size();
    if (!handlers_.receive) return;
    handlers_.receive();
    if (input_.size() >= waiting) return;
  }
}

void FakeSerialPort::lose(const std::string& reason) {
  close();
  if (handlers_.lost) handlers_.lost(SerialPortError(SerialPortFailure::kIo, reason));
}

std::unique_ptr<SerialPort> FakeSerialPortFactory::CreateSerialPort() {
  return std::make_unique<FakeSerialPort>(*this);
}

std::string FakeSerialPortFactory::DefaultDevicePath(int com_number) const {
  return UnixComDevicePath(com_number);
}

std::vector<std::string> FakeSerialPortFactory::PresentDevicePaths() const {
  std::vector<std::string> paths;
  for (const auto& [path, device] : devices_) {
    for (const char* prefix : {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM"}) {
      if (path.rfind(prefix, 0) == 0) {
        paths.push_back(path);
        break;
      }
    }
  }
  return paths;
}

FakeSerialDevice& FakeSerialPortFactory::AddDevice(const std::string& path) {
  return devices_[path];
}

FakeSerialDevice& FakeSerialPortFactory::device(const std::string& path) {
  auto it = devices_.find(path);
  if (it == devices_.end()) throw std::out_of_range("no serial device " + path);
  return it->second;
}

void FakeSerialPortFactory::send(const std::string& path, const Bytes& bytes) {
  if (FakeSerialPort* port = OpenPort(path)) port->receive(bytes);
}

void FakeSerialPortFactory::resume(const std::string& path) {
  device(path).stalled = false;
  if (FakeSerialPort* port = OpenPort(path)) port->TakeUnsent();
}

void FakeSerialPortFactory::unplug(const std::string& path) {
  FakeSerialPort* port = OpenPort(path);
  devices_.erase(path);
  if (port) port->lose(path + " stopped working: the device went away");
}

void FakeSerialPortFactory::FailNextOpen(const std::string& path, SerialPortFailure failure,
                                         const std::string& reason) {
  open_failures_.insert_or_assign(path, SerialPortError(failure, reason));
}

FakeSerialPort* FakeSerialPortFactory::OpenPort(const std::string& path) const {
  for (FakeSerialPort* port : ports_) {
    if (port->open_ && port->path_ == path) return port;
  }
  return nullptr;
}

}  // namespace lanthorn::testing
