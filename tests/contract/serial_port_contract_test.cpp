// What the logic relies on from a serial port, held against the fake and against the Qt
// port on a real pseudo-terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "serial_driver.h"

namespace lanthorn::testing {
namespace {

// The failure a call ends with; nothing when it does not fail.
std::optional<SerialPortFailure> FailureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const SerialPortError& error) {
    EXPECT_STRNE(error.what(), "");
    return error.failure();
  }
  return std::nullopt;
}

using DriverMaker = std::unique_ptr<SerialDriver> (*)();

class SerialPortContract : public ::testing::TestWithParam<DriverMaker> {
 protected:
  void SetUp() override { ASSERT_FALSE(driver->DevicePath().empty()) << "no device to test on"; }

  // Set up as the serial bridge sets its port up.
  std::unique_ptr<SerialPort> BridgePort() {
    auto port = driver->create();
    port->SetDevicePath(driver->DevicePath());
    port->SetReceiveBufferSize(1024);
    port->SetLineSettings("19200,N,8,1");
    port->SetReceiveThreshold(1);
    port->SetDtr(false);
    port->SetRts(false);
    return port;
  }

  std::unique_ptr<SerialDriver> driver = GetParam()();
};

TEST_P(SerialPortContract, OpensWithItsLineSettings_EvenWhereTheModemLinesAreRefused) {
  auto port = BridgePort();
  EXPECT_FALSE(port->IsOpen());
  port->open();
  EXPECT_TRUE(port->IsOpen());
  EXPECT_TRUE(port->ModemLineProblem().has_value());  // the device has no DTR/RTS
  EXPECT_EQ(driver->DeviceLineSettings(), (LineSettings{19200, 'N', 8, 2}));
  EXPECT_EQ(FailureOf([&] { port->open(); }), SerialPortFailure::kOther);  // already open

  port->close();
  EXPECT_FALSE(port->IsOpen());
  port->close();  // harmless
  EXPECT_EQ(FailureOf([&] { port->write(Bytes{'x'}); }), SerialPortFailure::kNotOpen);
  EXPECT_EQ(FailureOf([&] { port->read(10); }), SerialPortFailure::kNotOpen);

  // A pseudo-terminal keeps speed and stop bits but forces 8 bits without parity.
  port->SetLineSettings("9600,E,7,2");
  port->open();
  const auto settings = driver->DeviceLineSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->baud_rate, 9600);
  EXPECT_EQ(settings->stop_bits_times_two, 4);
  EXPECT_EQ(port->line_settings(), "9600,E,7,2");
}

TEST_P(SerialPortContract, MalformedLineSettingsAreRefusedAndChangeNothing) {
  auto port = BridgePort();
  for (const char* text : {"", "19200,N,8", "19200,N,8,1,", "fast,N,8,1", "0,N,8,1", "19200,X,8,1",
                           "19200,N,9,1", "19200,N,4,1", "19200,N,8,3", "19200,,8,1"}) {
    EXPECT_EQ(FailureOf([&] { port->SetLineSettings(text); }), SerialPortFailure::kBadSettings)
        << '"' << text << '"';
  }
  EXPECT_EQ(port->line_settings(), "19200,N,8,1");
  port->open();
  EXPECT_EQ(driver->DeviceLineSettings(), (LineSettings{19200, 'N', 8, 2}));
}

TEST_P(SerialPortContract, OpenFailuresSayWhy) {
  auto missing = driver->create();
  missing->SetDevicePath(driver->MissingPath());
  EXPECT_EQ(FailureOf([&] { missing->open(); }), SerialPortFailure::kNotFound);
  auto unset = driver->create();
  EXPECT_EQ(FailureOf([&] { unset->open(); }), SerialPortFailure::kNotFound);

  auto first = BridgePort();
  first->open();
  auto second = BridgePort();
  EXPECT_EQ(FailureOf([&] { second->open(); }), SerialPortFailure::kBusy);
  EXPECT_FALSE(second->IsOpen());
  EXPECT_TRUE(first->IsOpen());
}

TEST_P(SerialPortContract, ADeviceThisUserMayNotOpenFailsAsPermissionDenied) {
  if (!driver->DenyAccess())
    GTEST_SKIP() << "running as the superuser: no permission can be denied";
  auto port = BridgePort();
  EXPECT_EQ(FailureOf([&] { port->open(); }), SerialPortFailure::kPermissionDenied);
}

TEST_P(SerialPortContract, EveryByteValuePassesUnchangedBothWays) {
  Bytes every_value;
  for (int round = 0; round < 2; ++round) {
    for (int value = 0; value < 256; ++value)
      every_value.push_back(static_cast<std::uint8_t>(value));
  }
  auto port = BridgePort();
  Bytes received;
  SerialPortHandlers handlers;
  handlers.receive = [&] {
    const Bytes data = port->read(1024);
    received.insert(received.end(), data.begin(), data.end());
  };
  port->SetHandlers(handlers);
  port->open();

  port->write(every_value);
  ASSERT_TRUE(
      driver->RunUntil([&] { return driver->DeviceReceived().size() >= every_value.size(); }));
  EXPECT_EQ(driver->DeviceReceived(), every_value);

  driver->DeviceSends(every_value);
  ASSERT_TRUE(driver->RunUntil([&] { return received.size() >= every_value.size(); }));
  EXPECT_EQ(received, every_value);
  EXPECT_EQ(port->BytesWaiting(), 0);
}

TEST_P(SerialPortContract, AVanishedDeviceClosesThePortAndIsReported) {
  auto port = BridgePort();
  std::vector<SerialPortFailure> lost;
  SerialPortHandlers handlers;
  handlers.lost = [&](const SerialPortError& failure) {
    EXPECT_STRNE(failure.what(), "");
    lost.push_back(failure.failure());
  };
  port->SetHandlers(handlers);
  port->open();
  driver->unplug();
  ASSERT_TRUE(driver->RunUntil([&] { return !lost.empty(); }));
  EXPECT_THAT(lost, ::testing::ElementsAre(SerialPortFailure::kIo));
  EXPECT_FALSE(port->IsOpen());
  EXPECT_EQ(FailureOf([&] { port->write(Bytes{'x'}); }), SerialPortFailure::kNotOpen);
  EXPECT_EQ(FailureOf([&] { port->open(); }), SerialPortFailure::kNotFound);
  driver->RunAWhile();
  EXPECT_EQ(lost.size(), 1u);
}

std::string named(const ::testing::TestParamInfo<DriverMaker>&) {
  return "DeviceWithoutModemLines";
}

INSTANTIATE_TEST_SUITE_P(Fake, SerialPortContract, ::testing::Values(&MakeFakeSerialDriver), named);
INSTANTIATE_TEST_SUITE_P(Qt, SerialPortContract, ::testing::Values(&MakePtySerialDriver), named);

}  // namespace
}  // namespace lanthorn::testing
