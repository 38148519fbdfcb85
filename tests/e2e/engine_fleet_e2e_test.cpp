// The module operations without the window: a search and two firmware sends at once to two
// boardsim modules, each on its own address behind the far side of the private LAN, driven
// by the engine alone on the real Qt platform.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "boardsim_fleet.h"
#include "config/status_window.h"
#include "engine/discovery.h"
#include "engine/firmware_send_runner.h"
#include "fake_window_services.h"
#include "qt/qt_platform.h"
#include "scenario.h"
#include "site/firmware_batch.h"
#include "site/plan_checks.h"
#include "site/settings_batch.h"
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
  ConfigChannel channel(platform.sockets, platform.interfaces, platform.diagnostics);
  channel.Bind();

  FoundModules found;
  Discovery discovery(channel, platform.event_loop, found);
  discovery.Start({kDiscoveryWaitMs, true});
  ASSERT_TRUE(WaitFor([&] { return found.ended; }));
  ASSERT_EQ(found.records.size(), 2u) << fleet.boardsim().Output();

  SendResults results;
  FirmwareSendRunner runner(channel, platform.sockets, platform.event_loop, results);
  for (const auto& [module, firmware] : {std::pair{a, firmware_a}, std::pair{b, firmware_b}}) {
    const BoardConfig record = BoardConfig::Decode(found.records.at(module.MacText()));
    // Where the module said it is.
    const std::string host = AddressText(record.LocalIp).toStdString();
    EXPECT_EQ(host, AddressText(module.local_ip).toStdString());
    runner.Start({record, host, std::nullopt}, std::make_unique<MemoryReader>(ToBytes(firmware)));
  }
  EXPECT_EQ(runner.running(), 2u);
  // Both streams run side by side: 6 and 5 chunks at 500 ms, then the module hangs up.
  ASSERT_TRUE(WaitFor([&] { return results.outcomes.size() == 2; }, 30000))
      << fleet.boardsim().Output();

  for (const auto& [module, firmware] : {std::pair{a, firmware_a}, std::pair{b, firmware_b}}) {
    SCOPED_TRACE(module.MacText());
    EXPECT_EQ(results.outcomes.at(module.MacText()), FirmwareOutcome::kDelivered)
        << results.details.at(module.MacText());
    EXPECT_EQ(results.progress.at(module.MacText()), static_cast<std::uint64_t>(firmware.size()));
    EXPECT_TRUE(fleet.WaitForResult(module).startsWith(QStringLiteral("firmware ok")))
        << fleet.boardsim().Output();
    EXPECT_EQ(fleet.Received(module), firmware);
  }
}

// A search on the real platform; the records by MAC, in the order they answered.
std::vector<ModuleRow> Search(Platform& platform, ConfigChannel& channel) {
  struct Rows : DiscoveryListener {
    void OnBoardFound(const ConfigArrival& answer) override {
      const BoardConfig record = BoardConfig::Decode(answer.record);
      rows.push_back(ModuleRow{MacKeyText(record.Mac), record, {}, {}});
    }
    void OnDiscoveryEnded(bool) override { ended = true; }
    std::vector<ModuleRow> rows;
    bool ended = false;
  } found;
  Discovery discovery(channel, platform.event_loop, found);
  discovery.Start({kDiscoveryWaitMs, true});
  WaitFor([&] { return found.ended; });
  return found.rows;
}

struct BatchEnd : FirmwareBatchListener, SettingsBatchListener {
  void OnUploadRowChanged(const std::string&) override {}
  void OnUploadBatchOver() override { over = true; }
  void OnSettingsRowChanged(const std::string&) override {}
  void OnSettingsConfirmed(const BoardConfig& written, const ConfigArrival&) override {
    confirmed.push_back(MacKeyText(written.Mac));
  }
  void OnSettingsBatchOver() override { over = true; }
  std::vector<std::string> confirmed;
  bool over = false;
};

class FleetBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qgetenv("LANTHORN_PRIVATE_LAN"), "ready")
        << "run through scripts/private-lan.sh --fleet: this test broadcasts";
    channel.Bind();
  }
  QTemporaryDir settings;
  QtPlatform qt{settings.path()};
  Platform& platform = qt.platform();
  ConfigChannel channel{platform.sockets, platform.interfaces, platform.diagnostics};
};

TEST_F(FleetBatchTest, UploadsGoToThreeModulesAtOnce_TheRefusingOneFailsAlone) {
  const TestRecord a = FleetRecord(20), b = FleetRecord(21), c = FleetRecord(22);
  const QByteArray image = Firmware(3 * 1024 + 100, 3);
  BoardsimFleet fleet({{a, image}, {b, image, {"refuse-firmware"}}, {c, image}});
  ASSERT_TRUE(fleet.ready()) << fleet.boardsim().Output();
  const std::vector<ModuleRow> rows = Search(platform, channel);
  ASSERT_EQ(rows.size(), 3u) << fleet.boardsim().Output();

  std::vector<FirmwareTarget> targets;
  for (const ModuleRow& row : rows) {
    targets.push_back({row.record, AddressText(row.record.LocalIp).toStdString(), std::nullopt});
  }
  BatchEnd end;
  FirmwareBatch batch(channel, platform.sockets, platform.event_loop, end);
  batch.Start(targets, [bytes = ToBytes(image)] { return std::make_unique<MemoryReader>(bytes); });
  ASSERT_TRUE(WaitFor([&] { return end.over; }, 30000)) << fleet.boardsim().Output();

  for (const TestRecord& module : {a, c}) {
    SCOPED_TRACE(module.MacText());
    EXPECT_EQ(batch.Find(module.MacText())->result, kCompleteUploading);
    EXPECT_TRUE(fleet.WaitForResult(module).startsWith("firmware ok"));
    EXPECT_EQ(fleet.Received(module), image);
  }
  EXPECT_TRUE(QString::fromStdString(batch.Find(b.MacText())->result)
                  .startsWith(QStringLiteral("Fail to upload (")))
      << batch.Find(b.MacText())->result;
  EXPECT_EQ(fleet.WaitForResult(b).toStdString(),
            "firmware refused for " + b.MacText() + " (fault)");
}

TEST_F(FleetBatchTest, AnAddressPlanGivesThreeModulesTheirNewAddresses_EachSettByteExact) {
  const TestRecord a = FleetRecord(30), b = FleetRecord(31), c = FleetRecord(32);
  BoardsimFleet fleet({{a}, {b}, {c}});
  ASSERT_TRUE(fleet.ready()) << fleet.boardsim().Output();
  const std::vector<ModuleRow> rows = Search(platform, channel);
  ASSERT_EQ(rows.size(), 3u) << fleet.boardsim().Output();

  std::vector<const ModuleRow*> selected;
  for (const ModuleRow& row : rows) selected.push_back(&row);
  const std::vector<PlannedModule> plan =
      PlanAddresses(selected, rows, platform.interfaces.list(), {"10.77.0.60", "", ""});
  ASSERT_EQ(plan.size(), 3u);
  std::vector<SettingsBatch::Target> targets;
  for (const PlannedModule& module : plan) targets.push_back({module.after, std::nullopt});
  BatchEnd end;
  SettingsBatch batch(channel, platform.event_loop, end, kSaveResultInterval);
  batch.Start(targets);
  ASSERT_TRUE(WaitFor([&] { return end.over; }, 10000)) << fleet.boardsim().Output();

  std::map<std::string, std::string> new_address;
  for (const PlannedModule& module : plan) {
    SCOPED_TRACE(module.mac);
    EXPECT_EQ(batch.Find(module.mac)->result, kBatchSaved);
    BoardConfig sent = module.after;
    NormaliseForWrite(sent);
    const Bytes message = BuildSettMessage(sent);
    const QString hex = QByteArray(reinterpret_cast<const char*>(message.data()),
                                   static_cast<qsizetype>(message.size()))
                            .toHex()
                            .toUpper();
    int arrived = 0;
    for (const QString& line : fleet.boardsim().lines()) {
      if (line.startsWith(QString::fromStdString("received SETT for " + module.mac))) {
        ++arrived;
        EXPECT_EQ(line.section(": ", 1), hex);
      }
    }
    EXPECT_EQ(arrived, 1);
    new_address[module.mac] = AddressText(module.after.LocalIp).toStdString();
  }
  EXPECT_EQ(end.confirmed.size(), 3u);
  // The plan gives the addresses in the order given, from the first one on.
  std::set<std::string> given;
  for (const auto& [mac, address] : new_address) given.insert(address);
  EXPECT_EQ(given, (std::set<std::string>{"10.77.0.60", "10.77.0.61", "10.77.0.62"}));

  // A new search finds each module on its new address.
  for (const ModuleRow& row : Search(platform, channel)) {
    EXPECT_EQ(AddressText(row.record.LocalIp).toStdString(), new_address[row.mac]) << row.mac;
  }
}

}  // namespace
}  // namespace lanthorn::testing
