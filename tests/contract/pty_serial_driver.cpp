#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "pty_helpers.h"
#include "qt/qt_serial_port.h"
#include "qt_test_support.h"
#include "serial_driver.h"

namespace lanthorn::testing {

namespace {

int BaudOf(speed_t speed) {
  switch (speed) {
    case B1200:
      return 1200;
    case B2400:
      return 2400;
    case B4800:
      return 4800;
    case B9600:
      return 9600;
    case B19200:
      return 19200;
    case B38400:
      return 38400;
    case B57600:
      return 57600;
    case B115200:
      return 115200;
    default:
      return -1;
  }
}

// QtSerialPorts on a real pseudo-terminal: the test plays the device on its master side.
class PtySerialDriver : public SerialDriver {
 public:
  std::unique_ptr<SerialPort> create() override { return std::make_unique<QtSerialPort>(); }
  std::string DevicePath() override { return pty_.path; }
  std::string MissingPath() override { return missing_.filePath("ttyNone").toStdString(); }
  void DeviceSends(const Bytes& bytes) override { WriteAll(pty_.master, bytes); }
  Bytes DeviceReceived() override {
    const Bytes more = ReadAvailable(pty_.master);
    received_.insert(received_.end(), more.begin(), more.end());
    return received_;
  }
  std::optional<LineSettings> DeviceLineSettings() override {
    termios tio{};
    if (::tcgetattr(pty_.master, &tio) != 0) return std::nullopt;
    LineSettings settings;
    settings.baud_rate = BaudOf(::cfgetospeed(&tio));
    settings.parity = !(tio.c_cflag & PARENB)  ? 'N'
                      : (tio.c_cflag & CMSPAR) ? ((tio.c_cflag & PARODD) ? 'M' : 'S')
                      : (tio.c_cflag & PARODD) ? 'O'
                                               : 'E';
    switch (tio.c_cflag & CSIZE) {
      case CS5:
        settings.data_bits = 5;
        break;
      case CS6:
        settings.data_bits = 6;
        break;
      case CS7:
        settings.data_bits = 7;
        break;
      default:
        settings.data_bits = 8;
        break;
    }
    settings.stop_bits_times_two = (tio.c_cflag & CSTOPB) ? 4 : 2;
    return settings;
  }
  void unplug() override { pty_.unplug(); }
  bool DenyAccess() override {
    // The superuser opens whatever the permissions say.
    if (::geteuid() == 0) return false;
    return ::chmod(pty_.path.c_str(), 0) == 0;
  }
  bool RunUntil(const std::function<bool()>& done) override { return WaitUntil(done); }
  void RunAWhile() override { settle(200); }

 private:
  Pty pty_;
  Bytes received_;
  QTemporaryDir missing_;
};

}  // namespace

std::unique_ptr<SerialDriver> MakePtySerialDriver() { return std::make_unique<PtySerialDriver>(); }

}  // namespace lanthorn::testing
