// The module operations without the window: a search and two firmware sends at once to two
// boardsim modules, each on its own address behind the far side of the private LAN, driven
// by the engine alone on the real Qt platform.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "boardsim_fleet.h"
#include "engine/discovery.h"
#include "engine/firmware_send_runner.h"
#include "fake_window_services.h"
#include "qt/qt_platform.h"
#include "scenario.h"
#include "test_records.h"
#include "wait.h"

namespace lanthorn::testing {
namespace {

// Distinct bytes for each seed, so that one module's file is never another's.
QByteArray Firmware(qsizetype size, int seed) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + seed * 101) % 253);
  return bytes;
}

Bytes ToBytes(const QByteArray& bytes) { return Bytes(bytes.begin(), bytes.end()); }

struct FoundModules : DiscoveryListener {
  void OnBoardFound(const ConfigArrival& answer) override {
    records[MacKeyText(answer.mac())] = answer.record;
  }
  void OnDiscoveryEnded(bool) override { ended = true; }
  std::map<std::string, RecordBuffer> records;
  bool ended = false;
};

struct SendResults : FirmwareSendListener {
  void OnFirmwareProgress(const MacBytes& mac, std::uint64_t sent, std::uint64_t) override {
    progress[MacKeyText(mac)] = sent;
  }
  void OnFirmwareResult(const MacBytes& mac, FirmwareOutcome outcome,
                        const std::string& detail) override {
    outcomes[MacKeyText(mac)] = outcome;
    details[MacKeyText(mac)] = detail;
  }
  std::map<std::string, std::uint64_t> progress;
  std::map<std::string, FirmwareOutcome> outcomes;
  std::map<std::string, std::string> details;
};

TEST(EngineFleetTest, FirmwareGoesToTwoModulesAtOnceEachByteExact) {
  ASSERT_EQ(qgetenv("LANTHORN_PRIVATE_LAN"), "ready")
      << "run through scripts/private-lan.sh --fleet: this test broadcasts";
  const TestRecord a = FleetRecord(10);
  const TestRecord b = FleetRecord(11);
  // Not whole chunks, and of different lengths, so that neither stream can pass for the other.
  const QByteArray firmware_a = Firmware(5 * 1024 + 300, 1);
  const QByteArray firmware_b = Firmware(4 * 1024 + 7, 2);
  BoardsimFleet fleet({{a, firmware_a}, {b, firmware_b}});
  ASSERT_TRUE(fleet.ready()) << fleet.boardsim().Output();

  QTemporaryDir settings;
  QtPlatform qt(settings.path());
  Platform& platform = qt.platform();
  ConfigChannel channel(platform.sockets, platform.interfaces);
  channel.Bind();

  FoundModules found;
  Discovery discovery(channel, platform.eventLoop, found);
  discovery.Start({kDiscoveryWaitMs, true});
  ASSERT_TRUE(WaitFor([&] { return found.ended; }));
  ASSERT_EQ(found.records.size(), 2u) << fleet.boardsim().Output();

  SendResults results;
  FirmwareSendRunner runner(channel, platform.sockets, platform.eventLoop, results);
  for (const auto& [module, firmware] : {std::pair{a, firmware_a}, std::pair{b, firmware_b}}) {
    const BoardConfig record = BoardConfig::Decode(found.records.at(module.macText()));
    // Where the module said it is.
    const std::string host = AddressText(record.LocalIp).toStdString();
    EXPECT_EQ(host, AddressText(module.localIp).toStdString());
    runner.Start({record, host, std::nullopt}, std::make_unique<MemoryReader>(ToBytes(firmware)));
  }
  EXPECT_EQ(runner.running(), 2u);
  // Both streams run side by side: 6 and 5 chunks at 500 ms, then the module hangs up.
  ASSERT_TRUE(WaitFor([&] { return results.outcomes.size() == 2; }, 30000))
      << fleet.boardsim().Output();

  for (const auto& [module, firmware] : {std::pair{a, firmware_a}, std::pair{b, firmware_b}}) {
    SCOPED_TRACE(module.macText());
    EXPECT_EQ(results.outcomes.at(module.macText()), FirmwareOutcome::kDelivered)
        << results.details.at(module.macText());
    EXPECT_EQ(results.progress.at(module.macText()), static_cast<std::uint64_t>(firmware.size()));
    EXPECT_TRUE(fleet.WaitForResult(module).startsWith(QStringLiteral("firmware ok")))
        << fleet.boardsim().Output();
    EXPECT_EQ(fleet.Received(module), firmware);
  }
}

}  // namespace
}  // namespace lanthorn::testing
