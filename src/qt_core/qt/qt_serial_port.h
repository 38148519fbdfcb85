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

  void SetHandlers(SerialPortHandlers handlers) override { handlers_ = std::move(handlers); }
  void SetDevicePath(const std::string& path) override;
  std::string DevicePath() const override { return path_; }
  void SetLineSettings(const std::string& settings) override;
  std::string line_settings() const override { return line_settings_text_; }
  void SetReceiveBufferSize(int bytes) override;
  void SetReceiveThreshold(int bytes) override;
  void SetDtr(bool on) override;
  void SetRts(bool on) override;
  std::optional<std::string> ModemLineProblem() const override { return modem_line_problem_; }

  void open() override;
  bool IsOpen() const override { return port_.isOpen(); }
  void close() override;
  int BytesWaiting() const override;
  Bytes read(int max_bytes) override;
  void write(const Bytes& data) override;
  int BytesToSend() const override;

 private:
  class CallScope;

  void ApplyLineSettings();
  void ApplyModemLines();
  void RequireOpen(const char* call) const;
  void DeliverReceived();
  void DeliverSent();
  void SendUnsent();
  void OnError(QSerialPort::SerialPortError error);
  void LoseDevice(const std::string& why);
  void ReportLost(const std::string& reason);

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
  bool pulling_ = false;
};

// Makes QtSerialPorts.
class QtSerialPortFactory : public SerialPortFactory {
 public:
  std::unique_ptr<SerialPort> CreateSerialPort() override;
  std::string DefaultDevicePath(int com_number) const override;
  std::vector<std::string> PresentDevicePaths() const override;
};

}  // namespace lanthorn
