#include <deque>

#include "fake_serial_port.h"
#include "serial_driver.h"

namespace lanthorn::testing {

namespace {

constexpr const char* kDevicePath = "/dev/ttyFAKE0";

// Fake serial ports on one fake device; the device acts when the driver runs.
class FakeSerialDriver : public SerialDriver {
 public:
  FakeSerialDriver() { factory_.AddDevice(kDevicePath).has_modem_lines = false; }

  std::unique_ptr<SerialPort> create() override { return factory_.CreateSerialPort(); }
  std::string DevicePath() override { return kDevicePath; }
  std::string MissingPath() override { return "/dev/ttyFAKE9"; }
  void DeviceSends(const Bytes& bytes) override {
    pending_.push_back([this, bytes] { factory_.send(kDevicePath, bytes); });
  }
  Bytes DeviceReceived() override {
    return factory_.has(kDevicePath) ? factory_.device(kDevicePath).written : Bytes();
  }
  std::optional<LineSettings> DeviceLineSettings() override {
    return factory_.device(kDevicePath).line_settings;
  }
  void unplug() override {
    pending_.push_back([this] { factory_.unplug(kDevicePath); });
  }
  bool DenyAccess() override {
    factory_.device(kDevicePath).access_denied = true;
    return true;
  }
  bool RunUntil(const std::function<bool()>& done) override {
    while (!done()) {
      if (pending_.empty()) return false;
      RunOne();
    }
    return true;
  }
  void RunAWhile() override {
    while (!pending_.empty()) RunOne();
  }

 private:
  void RunOne() {
    auto action = std::move(pending_.front());
    pending_.pop_front();
    action();
  }

  FakeSerialPortFactory factory_;
  std::deque<std::function<void()>> pending_;
};

}  // namespace

std::unique_ptr<SerialDriver> MakeFakeSerialDriver() {
  return std::make_unique<FakeSerialDriver>();
}

}  // namespace lanthorn::testing
