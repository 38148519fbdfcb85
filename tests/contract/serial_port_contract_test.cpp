// What the logic relies on from a serial port, held against the fake and against the Qt
// port on a real pseudo-terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "serial_driver.h"

namespace lanthorn::testing {
namespace {

// The failure a call ends with; nothing when it does not fail.
std::optional<SerialPortFailure> failureOf(const std::function<void()>& call) {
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
  void SetUp() override { ASSERT_FALSE(driver->devicePath().empty()) << "no device to test on"; }

  // Set up as the serial bridge sets its port up.
  std::unique_ptr<SerialPort> bridgePort() {
    auto port = driver->create();
    port->setDevicePath(driver->devicePath());
    port->setReceiveBufferSize(1024);
    port->setLineSettings("19200,N,8,1");
    port->setReceiveThreshold(1);
    port->setDtr(false);
    port->setRts(false);
    return port;
  }

  std::unique_ptr<SerialDriver> driver = GetParam()();
};

TEST_P(SerialPortContract, OpensWithItsLineSettings_EvenWhereTheModemLinesAreRefused) {
  auto port = bridgePort();
  EXPECT_FALSE(port->isOpen());
  port->open();
  EXPECT_TRUE(port->isOpen());
  EXPECT_TRUE(port->modemLineProblem().has_value());  // the device has no DTR/RTS
  EXPECT_EQ(driver->deviceLineSettings(), (LineSettings{19200, 'N', 8, 2}));
  EXPECT_EQ(failureOf([&] { port->open(); }), SerialPortFailure::kOther);  // already open

  port->close();
  EXPECT_FALSE(port->isOpen());
  port->close();  // harmless
  EXPECT_EQ(failureOf([&] { port->write(Bytes{'x'}); }), SerialPortFailure::kNotOpen);
  EXPECT_EQ(failureOf([&] { port->read(10); }), SerialPortFailure::kNotOpen);

  // A pseudo-terminal keeps speed and stop bits but forces 8 bits without parity.
  port->setLineSettings("9600,E,7,2");
  port->open();
  const auto settings = driver->deviceLineSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->baudRate, 9600);
  EXPECT_EQ(settings->stopBitsTimesTwo, 4);
  EXPECT_EQ(port->lineSettings(), "9600,E,7,2");
}

TEST_P(SerialPortContract, MalformedLineSettingsAreRefusedAndChangeNothing) {
  auto port = bridgePort();
  for (const char* text : {"", "19200,N,8", "19200,N,8,1,", "fast,N,8,1", "0,N,8,1", "19200,X,8,1",
                           "19200,N,9,1", "19200,N,4,1", "19200,N,8,3", "19200,,8,1"}) {
    EXPECT_EQ(failureOf([&] { port->setLineSettings(text); }), SerialPortFailure::kBadSettings)
        << '"' << text << '"';
  }
  EXPECT_EQ(port->lineSettings(), "19200,N,8,1");
  port->open();
  EXPECT_EQ(driver->deviceLineSettings(), (LineSettings{19200, 'N', 8, 2}));
}

TEST_P(SerialPortContract, OpenFailuresSayWhy) {
  auto missing = driver->create();
  missing->setDevicePath(driver->missingPath());
  EXPECT_EQ(failureOf([&] { missing->open(); }), SerialPortFailure::kNotFound);
  auto unset = driver->create();
  EXPECT_EQ(failureOf([&] { unset->open(); }), SerialPortFailure::kNotFound);

  auto first = bridgePort();
  first->open();
  auto second = bridgePort();
  EXPECT_EQ(failureOf([&] { second->open(); }), SerialPortFailure::kBusy);
  EXPECT_FALSE(second->isOpen());
  EXPECT_TRUE(first->isOpen());
}

TEST_P(SerialPortContract, ADeviceThisUserMayNotOpenFailsAsPermissionDenied) {
  if (!driver->denyAccess())
    GTEST_SKIP() << "running as the superuser: no permission can be denied";
  auto port = bridgePort();
  EXPECT_EQ(failureOf([&] { port->open(); }), SerialPortFailure::kPermissionDenied);
}

TEST_P(SerialPortContract, EveryByteValuePassesUnchangedBothWays) {
  Bytes every_value;
  for (int round = 0; round < 2; ++round) {
    for (int value = 0; value < 256; ++value)
      every_value.push_back(static_cast<std::uint8_t>(value));
  }
  auto port = bridgePort();
  Bytes received;
  SerialPortHandlers handlers;
  handlers.receive = [&] {
    const Bytes data = port->read(1024);
    received.insert(received.end(), data.begin(), data.end());
  };
  port->setHandlers(handlers);
  port->open();

  port->write(every_value);
  ASSERT_TRUE(
      driver->runUntil([&] { return driver->deviceReceived().size() >= every_value.size(); }));
  EXPECT_EQ(driver->deviceReceived(), every_value);

  driver->deviceSends(every_value);
  ASSERT_TRUE(driver->runUntil([&] { return received.size() >= every_value.size(); }));
  EXPECT_EQ(received, every_value);
  EXPECT_EQ(port->bytesWaiting(), 0);
}

TEST_P(SerialPortContract, AVanishedDeviceClosesThePortAndIsReported) {
  auto port = bridgePort();
  std::vector<SerialPortFailure> lost;
  SerialPortHandlers handlers;
  handlers.lost = [&](const SerialPortError& failure) {
    EXPECT_STRNE(failure.what(), "");
    lost.push_back(failure.failure());
  };
  port->setHandlers(handlers);
  port->open();
  driver->unplug();
  ASSERT_TRUE(driver->runUntil([&] { return !lost.empty(); }));
  EXPECT_THAT(lost, ::testing::ElementsAre(SerialPortFailure::kIo));
  EXPECT_FALSE(port->isOpen());
  EXPECT_EQ(failureOf([&] { port->write(Bytes{'x'}); }), SerialPortFailure::kNotOpen);
  EXPECT_EQ(failureOf([&] { port->open(); }), SerialPortFailure::kNotFound);
  driver->runAWhile();
  EXPECT_EQ(lost.size(), 1u);
}

std::string named(const ::testing::TestParamInfo<DriverMaker>&) {
  return "DeviceWithoutModemLines";
}

INSTANTIATE_TEST_SUITE_P(Fake, SerialPortContract, ::testing::Values(&makeFakeSerialDriver), named);
INSTANTIATE_TEST_SUITE_P(Qt, SerialPortContract, ::testing::Values(&makePtySerialDriver), named);

}  // namespace
}  // namespace lanthorn::testing
