#pragma once

#include <QObject>
#include <QSerialPort>
#include <QSocketNotifier>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/line_settings.h"
#include "platform/serial_port.h"

namespace lanthorn {

// A serial port on QSerialPort, opened by device path, raw and binary-exact.
//
// A device that fails while open (unplugged, hung up) is closed and reported through the
// lost event once control is back in the event loop, never from inside a call of ours.
class QtSerialPort : public QObject, public SerialPort {
 public:
  QtSerialPort();
  ~QtSerialPort() override;

  void setHandlers(SerialPortHandlers handlers) override { handlers_ = std::move(handlers); }
  void setDevicePath(const std::string& path) override;
  std::string devicePath() const override { return path_; }
  void setLineSettings(const std::string& settings) override;
  std::string lineSettings() const override { return line_settings_text_; }
  void setReceiveBufferSize(int bytes) override;
  void setReceiveThreshold(int bytes) override;
  void setDtr(bool on) override;
  void setRts(bool on) override;
  std::optional<std::string> modemLineProblem() const override { return modem_line_problem_; }

  void open() override;
  bool isOpen() const override { return port_.isOpen(); }
  void close() override;
  int bytesWaiting() const override;
  Bytes read(int max_bytes) override;
  void write(const Bytes& data) override;
  int bytesToSend() const override;

 private:
  class CallScope;

  void applyLineSettings();
  void applyModemLines();
  void requireOpen(const char* call) const;
  void deliverReceived();
  void deliverSent();
  void sendUnsent();
  void onError(QSerialPort::SerialPortError error);
  void loseDevice(const std::string& why);
  void reportLost(const std::string& reason);

  QSerialPort port_;
  // What the device did not take at once, kept here where the system tells when it has
  // room: Qt's own queue takes a device that is full again for a failed one.
  std::unique_ptr<QSocketNotifier> room_;
  Bytes unsent_;
  SerialPortHandlers handlers_;
  std::string path_;
  LineSettings line_settings_{9600, 'N', 8, 2};
  std::string line_settings_text_ = "9600,N,8,1";
  int receive_threshold_ = 1;
  bool dtr_ = false;
  bool rts_ = false;
  std::optional<std::string> modem_line_problem_;
  int call_depth_ = 0;
  bool lost_pending_ = false;
};

// Makes QtSerialPorts.
class QtSerialPortFactory : public SerialPortFactory {
 public:
  std::unique_ptr<SerialPort> createSerialPort() override;
  std::string defaultDevicePath(int com_number) const override;
  std::vector<std::string> presentDevicePaths() const override;
};

}  // namespace lanthorn
