#include "qt/qt_serial_port.h"

#include <QPointer>
#include <algorithm>

#include "qt/handler_call.h"
#include "qt/serial_device.h"

namespace lanthorn {

namespace {

QSerialPort::Parity parityOf(char parity) {
  switch (parity) {
    case 'E':
      return QSerialPort::EvenParity;
    case 'O':
      return QSerialPort::OddParity;
    case 'M':
      return QSerialPort::MarkParity;
    case 'S':
      return QSerialPort::SpaceParity;
    default:
      return QSerialPort::NoParity;
  }
}

QSerialPort::StopBits stopBitsOf(int stop_bits_times_two) {
  switch (stop_bits_times_two) {
    case 3:
      return QSerialPort::OneAndHalfStop;
    case 4:
      return QSerialPort::TwoStop;
    default:
      return QSerialPort::OneStop;
  }
}

}  // namespace

// Marks the time spent inside one of our calls: errors Qt reports meanwhile belong to
// the call, which throws them itself.
class QtSerialPort::CallScope {
 public:
  explicit CallScope(QtSerialPort& port) : port_(port) { ++port_.call_depth_; }
  ~CallScope() { --port_.call_depth_; }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  QtSerialPort& port_;
};

QtSerialPort::QtSerialPort() {
  QObject::connect(&port_, &QSerialPort::readyRead, this, [this] { deliverReceived(); });
  QObject::connect(&port_, &QSerialPort::errorOccurred, this,
                   [this](QSerialPort::SerialPortError error) { onError(error); });
}

QtSerialPort::~QtSerialPort() {
  port_.disconnect(this);
  port_.close();
}

void QtSerialPort::setDevicePath(const std::string& path) {
  if (port_.isOpen()) {
    throw SerialPortError(SerialPortFailure::kOther,
                          "Close the port before choosing another device");
  }
  path_ = path;
}

void QtSerialPort::setLineSettings(const std::string& settings) {
  CallScope scope(*this);
  const auto parsed = parseLineSettings(settings);
  if (!parsed) {
    throw SerialPortError(SerialPortFailure::kBadSettings,
                          "Not valid line settings: \"" + settings + "\"");
  }
  const LineSettings previous = line_settings_;
  line_settings_ = *parsed;
  if (port_.isOpen()) {
    try {
      applyLineSettings();
    } catch (...) {
      line_settings_ = previous;
      applyLineSettings();
      throw;
    }
  }
  line_settings_text_ = settings;
}

void QtSerialPort::applyLineSettings() {
  const bool applied =
      port_.setBaudRate(line_settings_.baudRate) &&
      port_.setDataBits(static_cast<QSerialPort::DataBits>(line_settings_.dataBits)) &&
      port_.setParity(parityOf(line_settings_.parity)) &&
      port_.setStopBits(stopBitsOf(line_settings_.stopBitsTimesTwo)) &&
      port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!applied) {
    const std::string reason = port_.errorString().toStdString();
    port_.clearError();
    throw SerialPortError(SerialPortFailure::kBadSettings,
                          "The device refused the line settings: " + reason);
  }
}

void QtSerialPort::setReceiveBufferSize(int bytes) { port_.setReadBufferSize(std::max(0, bytes)); }

void QtSerialPort::setReceiveThreshold(int bytes) { receive_threshold_ = std::max(0, bytes); }

void QtSerialPort::setDtr(bool on) {
  dtr_ = on;
  if (port_.isOpen()) applyModemLines();
}

void QtSerialPort::setRts(bool on) {
  rts_ = on;
  if (port_.isOpen()) applyModemLines();
}

void QtSerialPort::applyModemLines() {
  CallScope scope(*this);
  modem_line_problem_.reset();
  if (!port_.setDataTerminalReady(dtr_) || !port_.setRequestToSend(rts_)) {
    modem_line_problem_ =
        "The device refused the modem lines (DTR/RTS): " + port_.errorString().toStdString();
    port_.clearError();
  }
}

void QtSerialPort::open() {
  CallScope scope(*this);
  if (port_.isOpen()) throw SerialPortError(SerialPortFailure::kOther, "The port is already open");
  if (path_.empty()) throw SerialPortError(SerialPortFailure::kNotFound, "No device chosen");
  port_.setPortName(QString::fromStdString(path_));
  applyLineSettings();
  if (!port_.open(QIODevice::ReadWrite)) {
    const QSerialPort::SerialPortError error = port_.error();
    const std::string reason = path_ + ": " + port_.errorString().toStdString();
    port_.clearError();
    const auto access = deviceAccessProblem(path_);
    SerialPortFailure failure = SerialPortFailure::kOther;
    if (access) {
      failure = *access;
    } else if (error == QSerialPort::DeviceNotFoundError) {
      failure = SerialPortFailure::kNotFound;
    } else if (error == QSerialPort::PermissionError) {
      // Qt reports a device held elsewhere (busy, locked) as a permission error too.
      failure = SerialPortFailure::kBusy;
    } else if (error == QSerialPort::UnsupportedOperationError) {
      failure = SerialPortFailure::kBadSettings;
    }
    throw SerialPortError(failure, reason);
  }
  lost_pending_ = false;
  applyModemLines();
}

void QtSerialPort::close() {
  CallScope scope(*this);
  lost_pending_ = false;
  if (!port_.isOpen()) return;
  port_.close();
  port_.clearError();
  modem_line_problem_.reset();
}

void QtSerialPort::requireOpen(const char* call) const {
  if (!port_.isOpen()) {
    throw SerialPortError(SerialPortFailure::kNotOpen, std::string(call) + " needs an open port");
  }
}

int QtSerialPort::bytesWaiting() const {
  return port_.isOpen() ? static_cast<int>(port_.bytesAvailable()) : 0;
}

Bytes QtSerialPort::read(int max_bytes) {
  CallScope scope(*this);
  requireOpen("Read");
  const QByteArray data = port_.read(std::max(0, max_bytes));
  return Bytes(data.begin(), data.end());
}

void QtSerialPort::write(const Bytes& data) {
  CallScope scope(*this);
  requireOpen("Write");
  // Straight to the device while nothing is queued ahead; the rest waits in Qt's buffer
  // until the device takes more. QSerialPort::flush() is no help here: on a full device
  // it reports a write error instead of waiting.
  std::size_t done = 0;
  if (port_.bytesToWrite() == 0) {
    const auto written = writeWithoutWaiting(port_, data.data(), data.size());
    if (!written) {
      port_.clearError();
      throw SerialPortError(SerialPortFailure::kIo, "Writing to " + path_ + " failed");
    }
    done = *written;
  }
  if (done == data.size()) return;
  const QByteArray rest(reinterpret_cast<const char*>(data.data() + done),
                        static_cast<qsizetype>(data.size() - done));
  if (port_.write(rest) != rest.size()) {
    const std::string reason = port_.errorString().toStdString();
    port_.clearError();
    throw SerialPortError(SerialPortFailure::kIo, "Writing to " + path_ + " failed: " + reason);
  }
}

void QtSerialPort::deliverReceived() {
  // Bytes that come in while the handler runs get no readyRead of their own.
  while (port_.isOpen() && receive_threshold_ > 0 && port_.bytesAvailable() >= receive_threshold_) {
    const qint64 waiting = port_.bytesAvailable();
    QPointer<QtSerialPort> self(this);
    callHandler(path_, "Receive", handlers_.receive);
    if (self.isNull() || !port_.isOpen() || port_.bytesAvailable() >= waiting) return;
  }
}

void QtSerialPort::onError(QSerialPort::SerialPortError error) {
  if (error == QSerialPort::NoError || call_depth_ > 0 || !port_.isOpen()) return;
  if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError &&
      error != QSerialPort::WriteError) {
    return;
  }
  const std::string reason = path_ + " stopped working: " + port_.errorString().toStdString();
  if (lost_pending_) return;
  lost_pending_ = true;
  // Qt is inside its own notifier here; close and tell the logic once it has returned.
  QMetaObject::invokeMethod(
      this, [this, reason] { reportLost(reason); }, Qt::QueuedConnection);
}

void QtSerialPort::reportLost(const std::string& reason) {
  if (!lost_pending_) return;  // closed or reopened meanwhile
  lost_pending_ = false;
  port_.close();
  port_.clearError();
  modem_line_problem_.reset();
  callHandler(path_, "Lost", handlers_.lost, SerialPortError(SerialPortFailure::kIo, reason));
}

std::unique_ptr<SerialPort> QtSerialPortFactory::createSerialPort() {
  return std::make_unique<QtSerialPort>();
}

std::string QtSerialPortFactory::defaultDevicePath(int com_number) const {
  return defaultComDevicePath(com_number);
}

std::vector<std::string> QtSerialPortFactory::presentDevicePaths() const {
  return presentSerialDevices();
}

}  // namespace lanthorn
