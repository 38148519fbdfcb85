#include <deque>

#include "fake_serial_port.h"
#include "serial_driver.h"

namespace lanthorn::testing {

namespace {

constexpr const char* kDevicePath = "/dev/ttyFAKE0";

// Fake serial ports on one fake device; the device acts when the driver runs.
class FakeSerialDriver : public SerialDriver {
 public:
  FakeSerialDriver() { factory_.addDevice(kDevicePath).hasModemLines = false; }

  std::unique_ptr<SerialPort> create() override { return factory_.createSerialPort(); }
  std::string devicePath() override { return kDevicePath; }
  std::string missingPath() override { return "/dev/ttyFAKE9"; }
  void deviceSends(const Bytes& bytes) override {
    pending_.push_back([this, bytes] { factory_.send(kDevicePath, bytes); });
  }
  Bytes deviceReceived() override {
    return factory_.has(kDevicePath) ? factory_.device(kDevicePath).written : Bytes();
  }
  std::optional<LineSettings> deviceLineSettings() override {
    return factory_.device(kDevicePath).lineSettings;
  }
  void unplug() override {
    pending_.push_back([this] { factory_.unplug(kDevicePath); });
  }
  bool denyAccess() override {
    factory_.device(kDevicePath).accessDenied = true;
    return true;
  }
  bool runUntil(const std::function<bool()>& done) override {
    while (!done()) {
      if (pending_.empty()) return false;
      runOne();
    }
    return true;
  }
  void runAWhile() override {
    while (!pending_.empty()) runOne();
  }

 private:
  void runOne() {
    auto action = std::move(pending_.front());
    pending_.pop_front();
    action();
  }

  FakeSerialPortFactory factory_;
  std::deque<std::function<void()>> pending_;
};

}  // namespace

std::unique_ptr<SerialDriver> makeFakeSerialDriver() {
  return std::make_unique<FakeSerialDriver>();
}

}  // namespace lanthorn::testing
