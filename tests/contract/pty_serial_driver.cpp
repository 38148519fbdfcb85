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

int baudOf(speed_t speed) {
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
  std::string devicePath() override { return pty_.path; }
  std::string missingPath() override { return missing_.filePath("ttyNone").toStdString(); }
  void deviceSends(const Bytes& bytes) override { writeAll(pty_.master, bytes); }
  Bytes deviceReceived() override {
    const Bytes more = readAvailable(pty_.master);
    received_.insert(received_.end(), more.begin(), more.end());
    return received_;
  }
  std::optional<LineSettings> deviceLineSettings() override {
    termios tio{};
    if (::tcgetattr(pty_.master, &tio) != 0) return std::nullopt;
    LineSettings settings;
    settings.baudRate = baudOf(::cfgetospeed(&tio));
    settings.parity = !(tio.c_cflag & PARENB)  ? 'N'
                      : (tio.c_cflag & CMSPAR) ? ((tio.c_cflag & PARODD) ? 'M' : 'S')
                      : (tio.c_cflag & PARODD) ? 'O'
                                               : 'E';
    switch (tio.c_cflag & CSIZE) {
      case CS5:
        settings.dataBits = 5;
        break;
      case CS6:
        settings.dataBits = 6;
        break;
      case CS7:
        settings.dataBits = 7;
        break;
      default:
        settings.dataBits = 8;
        break;
    }
    settings.stopBitsTimesTwo = (tio.c_cflag & CSTOPB) ? 4 : 2;
    return settings;
  }
  void unplug() override { pty_.unplug(); }
  bool denyAccess() override {
    // The superuser opens whatever the permissions say.
    if (::geteuid() == 0) return false;
    return ::chmod(pty_.path.c_str(), 0) == 0;
  }
  bool runUntil(const std::function<bool()>& done) override { return waitUntil(done); }
  void runAWhile() override { settle(200); }

 private:
  Pty pty_;
  Bytes received_;
  QTemporaryDir missing_;
};

}  // namespace

std::unique_ptr<SerialDriver> makePtySerialDriver() { return std::make_unique<PtySerialDriver>(); }

}  // namespace lanthorn::testing
