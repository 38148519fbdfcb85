#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/line_settings.h"
#include "platform/serial_port.h"

namespace lanthorn::testing {

class FakeSerialPortFactory;

// The far end of a fake serial line: what the ports did to it.
struct FakeSerialDevice {
  bool has_modem_lines = true;                // a pseudo-terminal has none and refuses DTR/RTS
  bool access_denied = false;                 // opening fails as permission denied
  bool held_elsewhere = false;                // opening fails as busy
  Bytes written;                              // everything ports wrote to it and it took
  bool stalled = false;                       // takes nothing until the test lets it
  std::optional<LineSettings> line_settings;  // as set at the last open
  std::optional<bool> dtr;                    // levels set, when the device has the lines
  std::optional<bool> rts;
  int opens = 0;
};

// A scripted serial port over a FakeSerialPortFactory's devices.
class FakeSerialPort : public SerialPort {
 public:
  explicit FakeSerialPort(FakeSerialPortFactory& factory);
  ~FakeSerialPort() override;

  void SetHandlers(SerialPortHandlers handlers) override { handlers_ = std::move(handlers); }
  void SetDevicePath(const std::string& path) override;
  std::string DevicePath() const override { return path_; }
  void SetLineSettings(const std::string& settings) override;
  std::string line_settings() const override { return line_settings_text_; }
  void SetReceiveBufferSize(int bytes) override { receive_buffer_size_ = bytes; }
  void SetReceiveThreshold(int bytes) override { receive_threshold_ = bytes; }
  void SetDtr(bool on) override;
  void SetRts(bool on) override;
  std::optional<std::string> ModemLineProblem() const override { return modem_line_problem_; }

  void open() override;
  bool IsOpen() const override { return open_; }
  void close() override;
  int BytesWaiting() const override { return static_cast<int>(input_.size()); }
  Bytes read(int max_bytes) override;
  void write(const Bytes& data) override;
  int BytesToSend() const override { return static_cast<int>(unsent_.size()); }

  int ReceiveBufferSize() const { return receive_buffer_size_; }
  int ReceiveThreshold() const { return receive_threshold_; }
  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }

 private:
  friend class FakeSerialPortFactory;
  void receive(const Bytes& bytes);
  void TakeUnsent();
  void lose(const std::string& reason);
  void ApplyModemLines();
  FakeSerialDevice& device();

  FakeSerialPortFactory& factory_;
  SerialPortHandlers handlers_;
  std::string path_;
  LineSettings line_settings_{9600, 'N', 8, 2};
  std::string line_settings_text_ = "9600,N,8,1";
  int receive_buffer_size_ = 0;
  int receive_threshold_ = 1;
  bool dtr_ = false;
  bool rts_ = false;
  std::optional<std::string> modem_line_problem_;
  bool open_ = false;
  Bytes input_;
  Bytes unsent_;  // written while the device was stalled
};

// Makes FakeSerialPorts and holds the devices they open, by path. The test plugs devices
// in, sends from them, sees what was written and pulls them out again.
class FakeSerialPortFactory : public SerialPortFactory {
 public:
  std::unique_ptr<SerialPort> CreateSerialPort() override;
  // As on Linux: COM n is /dev/ttyS<n-1>.
  std::string DefaultDevicePath(int com_number) const override;
  // As on Linux: the devices plugged in under /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM*,
  // in path order (a pseudo-terminal is not listed).
  std::vector<std::string> PresentDevicePaths() const override;

  FakeSerialDevice& AddDevice(const std::string& path);
  bool has(const std::string& path) const { return devices_.count(path) != 0; }
  // Throws std::out_of_range when there is no such device.
  FakeSerialDevice& device(const std::string& path);
  // The device sends: the port open on it receives the bytes (they are lost when none is).
  void send(const std::string& path, const Bytes& bytes);
  // A stalled device takes again: everything written meanwhile, then the port's sent event.
  void resume(const std::string& path);
  // The device goes away: a port open on it is closed and raises its lost event.
  void unplug(const std::string& path);
  // The next open of that path fails this way.
  void FailNextOpen(const std::string& path, SerialPortFailure failure, const std::string& reason);
  // The port open on that path, if any.
  FakeSerialPort* OpenPort(const std::string& path) const;
  const std::vector<FakeSerialPort*>& ports() const { return ports_; }

 private:
  friend class FakeSerialPort;
  std::map<std::string, FakeSerialDevice> devices_;
  std::map<std::string, SerialPortError> open_failures_;
  std::vector<FakeSerialPort*> ports_;
};

}  // namespace lanthorn::testing
