#include "qt/qt_serial_port.h"

#include <QPointer>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "qt/handler_call.h"
#include "qt/serial_device.h"

namespace lanthorn {

namespace {

// The most handed to the receive handler before the event loop gets a turn.
constexpr qint64 kMostDeliveredAtOnce = qint64{256} * 1024;

QSerialPort::Parity ParityOf(char parity) {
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

QSerialPort::StopBits StopBitsOf(int stop_bits_times_two) {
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
  QObject::connect(&port_, &QSerialPort::readyRead, this, [this] { DeliverReceived(); });
  // Raised once Qt's write step has returned: a write from the handler inside it would
  // meet a device that is full again, which Qt takes for a failed device.
  QObject::connect(
      &port_, &QSerialPort::bytesWritten, this, [this] { DeliverSent(); }, Qt::QueuedConnection);
  QObject::connect(&port_, &QSerialPort::errorOccurred, this,
                   [this](QSerialPort::SerialPortError error) { OnError(error); });
}

QtSerialPort::~QtSerialPort() {
  port_.disconnect(this);
  room_.reset();
  port_.close();
}

void QtSerialPort::SetDevicePath(const std::string& path) {
  if (port_.isOpen()) {
    throw SerialPortError(SerialPortFailure::kOther,
                          "Close the port before choosing another device");
  }
  path_ = path;
}

void QtSerialPort::SetLineSettings(const std::string& settings) {
  CallScope scope(*this);
  const auto parsed = ParseLineSettings(settings);
  if (!parsed) {
    throw SerialPortError(SerialPortFailure::kBadSettings,
                          "Not valid line settings: \"" + settings + "\"");
  }
  const LineSettings previous = line_settings_;
  line_settings_ = *parsed;
  if (port_.isOpen()) {
    try {
      ApplyLineSettings();
    } catch (...) {
      line_settings_ = previous;
      ApplyLineSettings();
      throw;
    }
  }
  line_settings_text_ = settings;
}

void QtSerialPort::ApplyLineSettings() {
  const bool applied =
      port_.setBaudRate(line_settings_.baud_rate) &&
      port_.setDataBits(static_cast<QSerialPort::DataBits>(line_settings_.data_bits)) &&
      port_.setParity(ParityOf(line_settings_.parity)) &&
      port_.setStopBits(StopBitsOf(line_settings_.stop_bits_times_two)) &&
      port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!applied) {
    const std::string reason = port_.errorString().toStdString();
    port_.clearError();
    throw SerialPortError(SerialPortFailure::kBadSettings,
                          "The device refused the line settings: " + reason);
  }
}

void QtSerialPort::SetReceiveBufferSize(int bytes) { port_.setReadBufferSize(std::max(0, bytes)); }

void QtSerialPort::SetReceiveThreshold(int bytes) { receive_threshold_ = std::max(0, bytes); }

void QtSerialPort::SetDtr(bool on) {
  dtr_ = on;
  if (port_.isOpen()) ApplyModemLines();
}

void QtSerialPort::SetRts(bool on) {
  rts_ = on;
  if (port_.isOpen()) ApplyModemLines();
}

void QtSerialPort::ApplyModemLines() {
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
  ApplyLineSettings();
  if (!port_.open(QIODevice::ReadWrite)) {
    const QSerialPort::SerialPortError error = port_.error();
    const std::string reason = path_ + ": " + port_.errorString().toStdString();
    port_.clearError();
    const auto access = DeviceAccessProblem(path_);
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
  room_ = DeviceRoomNotifier(port_);
  if (room_) {
    room_->setEnabled(false);
    QObject::connect(room_.get(), &QSocketNotifier::activated, this, [this] { SendUnsent(); });
  }
  ApplyModemLines();
}

void QtSerialPort::close() {
  CallScope scope(*this);
  lost_pending_ = false;
  room_.reset();  // before the descriptor goes
  unsent_.clear();
  modem_line_problem_.reset();
  if (!port_.isOpen()) return;
  port_.close();
  port_.clearError();
}

void QtSerialPort::RequireOpen(const char* call) const {
  if (!port_.isOpen()) {
    throw SerialPortError(SerialPortFailure::kNotOpen, std::string(call) + " needs an open port");
  }
}

int QtSerialPort::BytesWaiting() const {
  return port_.isOpen() ? static_cast<int>(port_.bytesAvailable()) : 0;
}

int QtSerialPort::BytesToSend() const {
  return port_.isOpen() ? static_cast<int>(unsent_.size() + port_.bytesToWrite()) : 0;
}

Bytes QtSerialPort::read(int max_bytes) {
  CallScope scope(*this);
  RequireOpen("Read");
  const QByteArray data = port_.read(std::max(0, max_bytes));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
  return Bytes(bytes, bytes + data.size());
}

void QtSerialPort::write(const Bytes& data) {
  CallScope scope(*this);
  RequireOpen("Write");
  if (!unsent_.empty()) {
    unsent_.insert(unsent_.end(), data.begin(), data.end());
    return;
  }
  // Straight to the device while nothing is queued ahead; the rest waits until the device
  // takes more. QSerialPort::flush() is no help here: on a full device it reports a write
  // error instead of waiting.
  std::size_t done = 0;
  if (port_.bytesToWrite() == 0) {
    const auto written = WriteWithoutWaiting(port_, data.data(), data.size());
    if (!written) {
      port_.clearError();
      throw SerialPortError(SerialPortFailure::kIo, "Writing to " + path_ + " failed");
    }
    done = *written;
  }
  if (done == data.size()) return;
  if (room_) {
    unsent_.assign(data.begin() + static_cast<std::ptrdiff_t>(done), data.end());
    room_->setEnabled(true);
    return;
  }
  const QByteArray rest(reinterpret_cast<const char*>(data.data() + done),
                        static_cast<qsizetype>(data.size() - done));
  if (port_.write(rest) != rest.size()) {
    const std::string reason = port_.errorString().toStdString();
    port_.clearError();
    throw SerialPortError(SerialPortFailure::kIo, "Writing to " + path_ + " failed: " + reason);
  }
}

void QtSerialPort::DeliverReceived() {
  // The readyRead that our own pull below raises: the loop that pulled goes on.
  if (pulling_) return;
  QPointer<QtSerialPort> self(this);
  // Qt holds at most the receive buffer's size and reads the device again only on its
  // next pass through the event loop. While the handler keeps taking bytes, what the device
  // holds beyond that is pulled in here, so a fast line is read until it is empty, not a
  // buffer per pass. The budget lets sockets and timers run when the line never pauses.
  qint64 budget = kMostDeliveredAtOnce;
  while (port_.isOpen() && receive_threshold_ > 0 && budget > 0) {
    if (port_.bytesAvailable() < receive_threshold_) {
      pulling_ = true;
      port_.waitForReadyRead(0);
      if (self.isNull()) return;
      pulling_ = false;
      if (!port_.isOpen() || port_.bytesAvailable() < receive_threshold_) return;
    }
    const qint64 waiting = port_.bytesAvailable();
    CallHandler(path_, "Receive", handlers_.receive);
    if (self.isNull() || !port_.isOpen()) return;
    const qint64 taken = waiting - port_.bytesAvailable();
    if (taken <= 0) return;
    budget -= taken;
  }
}

void QtSerialPort::SendUnsent() {
  const auto written = WriteWithoutWaiting(port_, unsent_.data(), unsent_.size());
  if (!written) {
    room_->setEnabled(false);
    LoseDevice(std::strerror(errno));
    return;
  }
  unsent_.erase(unsent_.begin(), unsent_.begin() + static_cast<std::ptrdiff_t>(*written));
  if (!unsent_.empty()) return;
  room_->setEnabled(false);
  CallHandler(path_, "Sent", handlers_.sent);
}

void QtSerialPort::DeliverSent() {
  if (port_.isOpen() && port_.bytesToWrite() == 0) CallHandler(path_, "Sent", handlers_.sent);
}

void QtSerialPort::OnError(QSerialPort::SerialPortError error) {
  if (error == QSerialPort::NoError || call_depth_ > 0 || !port_.isOpen()) return;
  if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError &&
      error != QSerialPort::WriteError) {
    return;
  }
  LoseDevice(port_.errorString().toStdString());
}

void QtSerialPort::LoseDevice(const std::string& why) {
  const std::string reason = path_ + " stopped working: " + why;
  if (lost_pending_) return;
  lost_pending_ = true;
  // Qt is inside its own notifier here; close and tell the logic once it has returned.
  QMetaObject::invokeMethod(
      this, [this, reason] { ReportLost(reason); }, Qt::QueuedConnection);
}

void QtSerialPort::ReportLost(const std::string& reason) {
  if (!lost_pending_) return;  // closed or reopened meanwhile
  close();
  CallHandler(path_, "Lost", handlers_.lost, SerialPortError(SerialPortFailure::kIo, reason));
}

std::unique_ptr<SerialPort> QtSerialPortFactory::CreateSerialPort() {
  return std::make_unique<QtSerialPort>();
}

std::string QtSerialPortFactory::DefaultDevicePath(int com_number) const {
  return DefaultComDevicePath(com_number);
}

std::vector<std::string> QtSerialPortFactory::PresentDevicePaths() const {
  return PresentSerialDevices();
}

}  // namespace lanthorn
