#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/status_window.h"
#include "fake_platform.h"
#include "fake_window_services.h"
#include "site/firmware_batch.h"
#include "site/settings_batch.h"
#include "test_records.h"

namespace lanthorn::testing {
namespace {

Bytes Image(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

BoardConfig Record(const TestRecord& module) { return BoardConfig::Decode(module.bytes()); }

std::vector<TestRecord> Modules(int count) {
  std::vector<TestRecord> modules;
  for (int i = 0; i < count; ++i) modules.push_back(TestRecord::WithMac(0x10 + i));
  return modules;
}

class BatchTest : public ::testing::Test {
 protected:
  BatchTest() { channel.Bind(); }
  FakeSocket& udp() { return fake.sockets.socket("WinsockUDP"); }

  FakePlatform fake;
  ConfigChannel channel{fake.sockets, fake.interfaces, fake.diagnostics};
};

// ---------------------------------------------------------------------------------------
// Firmware to many modules

class FirmwareBatchTest : public BatchTest, public FirmwareBatchListener {
 protected:
  FirmwareBatchTest() {
    // Each module accepts its connection 100 ms after the connect; some refuse, some never
    // answer at all.
    fake.sockets.OnConnect([this](FakeSocket& socket) {
      if (silent.count(socket.remoteHost()) != 0) return;
      const bool refuse = refused.count(socket.remoteHost()) != 0;
      fake.loop.ScheduleAfter(
          100, [&socket, refuse] { refuse ? socket.RaiseError() : socket.CompleteConnect(); });
    });
  }

  void OnUploadRowChanged(const std::string& mac) override {
    const FirmwareBatchRow* row = batch.Find(mac);
    ASSERT_NE(row, nullptr);
    if (row->state == BatchRowState::kRunning && row->sent == 0) starts[mac] = fake.loop.now();
    std::size_t running = 0;
    for (const FirmwareBatchRow& r : batch.rows()) running += r.state == BatchRowState::kRunning;
    most_at_once = std::max(most_at_once, running);
  }
  void OnUploadBatchOver() override { ++overs; }

  static std::vector<FirmwareTarget> Targets(const std::vector<TestRecord>& modules) {
    std::vector<FirmwareTarget> targets;
    for (std::size_t i = 0; i < modules.size(); ++i) {
      targets.push_back({Record(modules[i]), "10.77.0." + std::to_string(10 + i), {}});
    }
    return targets;
  }
  FirmwareBatch::FileOpener File(const Bytes& image) {
    return [image] { return std::make_unique<MemoryReader>(image); };
  }
  FakeSocket& stream(const TestRecord& module) {
    return fake.sockets.socket("firmware " + module.MacText());
  }
  Bytes Body(const TestRecord& module) {
    Bytes body;
    const std::vector<SentData>& sent = stream(module).sent();
    for (std::size_t i = 1; i < sent.size(); ++i) {
      body.insert(body.end(), sent[i].data.begin(), sent[i].data.end());
    }
    return body;
  }
  std::string Result(const TestRecord& module) {
    const FirmwareBatchRow* row = batch.Find(module.MacText());
    return row == nullptr ? "no row" : row->result;
  }

  std::set<std::string> refused, silent;
  std::map<std::string, std::int64_t> starts;
  std::size_t most_at_once = 0;
  int overs = 0;
  FirmwareBatch batch{channel, fake.sockets, fake.loop, *this};
};

TEST_F(FirmwareBatchTest, EveryModuleGetsItsOwnStream_AtMostTheLimitAtOnce_Announced50msApart) {
  const std::vector<TestRecord> modules = Modules(5);
  const Bytes image = Image(2500);
  batch.SetLimit(2);
  batch.Start(Targets(modules), File(image));
  fake.loop.RunUntil(60000);

  EXPECT_EQ(most_at_once, 2u);
  EXPECT_EQ(overs, 1);
  EXPECT_FALSE(batch.busy());
  std::vector<std::int64_t> times;
  for (const TestRecord& module : modules) {
    SCOPED_TRACE(module.MacText());
    EXPECT_EQ(Result(module), "Complete uploading");
    EXPECT_EQ(Body(module), image);
    ASSERT_TRUE(starts.count(module.MacText()));
    times.push_back(starts[module.MacText()]);
  }
  // The first two 50 ms apart; the rest as places come free, never closer than 50 ms.
  EXPECT_EQ(times[0], 0);
  EXPECT_EQ(times[1], 50);
  std::sort(times.begin(), times.end());
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 50);
  // One FIRS per module, each with its own record.
  std::vector<Bytes> announced;
  for (const SentData& d : udp().sent()) announced.push_back(d.data);
  std::vector<Bytes> expected;
  for (const TestRecord& module : modules) expected.push_back(BuildFirsMessage(Record(module)));
  std::sort(announced.begin(), announced.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(announced, expected);
}

TEST_F(FirmwareBatchTest, EachFailureIsItsRowsAlone_SaysWhy_AndCanBeRetried) {
  const std::vector<TestRecord> modules = Modules(5);
  const Bytes image = Image(3000);
  refused.insert("10.77.0.11");
  silent.insert("10.77.0.12");
  // Module 3's file cannot be read; module 4 hangs up after its first chunk.
  int opens = 0;
  batch.Start(Targets(modules), [&opens, image]() -> std::unique_ptr<FileReader> {
    if (++opens == 4) throw FileError("Cannot read /fw/image.bin");
    return std::make_unique<MemoryReader>(image);
  });
  // Module 4 is announced at 150 (module 3 never was), so its first chunk goes at 1550 and
  // its second would at 2050.
  fake.loop.ScheduleAt(1600, [this, &modules] { stream(modules[4]).PeerClose(); });
  fake.loop.RunUntil(60000);

  EXPECT_EQ(Result(modules[0]), "Complete uploading");
  EXPECT_EQ(Result(modules[1]), "Fail to upload (Connection refused)");
  EXPECT_EQ(Result(modules[2]), "Fail to upload (No connection within 10 s)");
  EXPECT_EQ(Result(modules[3]), "Fail to upload (Cannot read /fw/image.bin)");
  EXPECT_EQ(Result(modules[4]),
            "Fail to upload (The module closed the connection after 1024 bytes handed over)");
  EXPECT_EQ(Body(modules[0]), image);
  EXPECT_EQ(stream(modules[2]).state(), socket_state::kClosed);
  EXPECT_EQ(overs, 1);

  // The refusing module is fixed; only its row goes again.
  refused.clear();
  batch.Retry(modules[1].MacText());
  batch.Retry(modules[0].MacText());  // it succeeded: nothing to retry
  EXPECT_EQ(batch.Find(modules[1].MacText())->state, BatchRowState::kRunning);
  EXPECT_EQ(batch.Find(modules[0].MacText())->state, BatchRowState::kSucceeded);
  fake.loop.RunFor(20000);
  EXPECT_EQ(Result(modules[1]), "Complete uploading");
  EXPECT_EQ(Body(modules[1]), image);
  EXPECT_EQ(udp().sent().size(), 5u);  // four FIRS at first (not module 3's), then module 1's
  EXPECT_EQ(overs, 2);
}

TEST_F(FirmwareBatchTest, CancelEndsTheWaitingAtOnceAndClosesTheRunning) {
  const std::vector<TestRecord> modules = Modules(3);
  batch.SetLimit(1);
  batch.Start(Targets(modules), File(Image(5000)));
  fake.loop.RunUntil(1500);  // module 0 is streaming
  const FirmwareBatchRow* first = batch.Find(modules[0].MacText());
  ASSERT_EQ(first->state, BatchRowState::kRunning);
  EXPECT_EQ(FirmwareBatch::StatusText(*first), "20% - 0:02 left");

  batch.Cancel();
  for (const TestRecord& module : modules) EXPECT_EQ(Result(module), "Cancelled");
  EXPECT_EQ(stream(modules[0]).state(), socket_state::kClosed);
  EXPECT_FALSE(fake.sockets.has("firmware " + modules[1].MacText()));
  EXPECT_EQ(overs, 1);
  const std::size_t handed_over = stream(modules[0]).sent().size();
  fake.loop.RunFor(10000);
  EXPECT_EQ(stream(modules[0]).sent().size(), handed_over);
  EXPECT_EQ(udp().sent().size(), 1u);  // one FIRS, for module 0
}

TEST_F(FirmwareBatchTest, AModuleTheMainWindowHasFailsAloneAndIsFreeLater) {
  const std::vector<TestRecord> modules = Modules(2);
  auto claim = channel.Claim(Record(modules[0]).Mac);
  batch.Start(Targets(modules), File(Image(100)));
  EXPECT_EQ(Result(modules[0]), "Fail to upload (The module " + modules[0].MacText() +
                                    " is busy with another settings write or firmware send)");
  claim.reset();
  fake.loop.RunUntil(20000);
  EXPECT_EQ(Result(modules[1]), "Complete uploading");
  batch.Retry(modules[0].MacText());
  fake.loop.RunFor(20000);
  EXPECT_EQ(Result(modules[0]), "Complete uploading");
}

// ---------------------------------------------------------------------------------------
// Settings to many modules

class SettingsBatchTest : public BatchTest, public SettingsBatchListener {
 protected:
  void OnSettingsRowChanged(const std::string& mac) override {
    const SettingsBatchRow* row = batch.Find(mac);
    ASSERT_NE(row, nullptr);
    if (row->state == BatchRowState::kRunning) sent_at[mac] = fake.loop.now();
  }
  void OnSettingsConfirmed(const BoardConfig& written, const ConfigArrival&) override {
    confirmed.push_back(MacKeyText(written.Mac) + "@" + std::to_string(fake.loop.now()));
  }
  void OnSettingsBatchOver() override { ++overs; }

  void AnswerAt(std::int64_t time, const TestRecord& module) {
    fake.loop.ScheduleAt(time,
                         [this, bytes = module.answer("SETC")] { udp().DeliverDatagram(bytes); });
  }
  std::string Result(const TestRecord& module) {
    const SettingsBatchRow* row = batch.Find(module.MacText());
    return row == nullptr ? "no row" : row->result;
  }
  static std::vector<SettingsBatch::Target> Readdressed(const std::vector<TestRecord>& modules) {
    std::vector<SettingsBatch::Target> targets;
    for (std::size_t i = 0; i < modules.size(); ++i) {
      BoardConfig record = Record(modules[i]);
      record.LocalIp = {10, 77, 0, static_cast<std::uint8_t>(20 + i)};
      targets.push_back({record, std::nullopt});
    }
    return targets;
  }

  std::map<std::string, std::int64_t> sent_at;
  std::vector<std::string> confirmed;
  int overs = 0;
  SettingsBatch batch{channel, fake.loop, *this, kSaveResultInterval};
};

TEST_F(SettingsBatchTest, OneSettEach50msApart_SavedNotConfirmedOrSavedLate) {
  const std::vector<TestRecord> modules = Modules(3);
  const std::vector<SettingsBatch::Target> targets = Readdressed(modules);
  AnswerAt(120, modules[0]);               // in time
  AnswerAt(100 + 1000 + 400, modules[2]);  // after its wait
  batch.Start(targets);
  fake.loop.RunUntil(5000);

  EXPECT_EQ(sent_at, (std::map<std::string, std::int64_t>{{modules[0].MacText(), 0},
                                                          {modules[1].MacText(), 50},
                                                          {modules[2].MacText(), 100}}));
  // Each SETT as a save encodes it: the record with the address changed, normalised.
  ASSERT_EQ(udp().sent().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    BoardConfig expected = targets[i].record;
    NormaliseForWrite(expected);
    EXPECT_EQ(udp().sent()[i].data, BuildSettMessage(expected)) << i;
    EXPECT_EQ(udp().sent()[i].remoteHost, "255.255.255.255");
  }
  EXPECT_EQ(Result(modules[0]), "Saved");
  EXPECT_EQ(Result(modules[1]), "Not confirmed");
  EXPECT_EQ(Result(modules[2]), "Saved (late)");
  EXPECT_EQ(confirmed, (std::vector<std::string>{modules[0].MacText() + "@120",
                                                 modules[2].MacText() + "@1500"}));
  EXPECT_EQ(overs, 1);

  // A second late answer from the same module changes nothing.
  AnswerAt(5100, modules[2]);
  fake.loop.RunUntil(6000);
  EXPECT_EQ(confirmed.size(), 2u);
}

TEST_F(SettingsBatchTest, ABusyModuleFailsAlone_RetrySendsAgain_CancelEndsTheRest) {
  const std::vector<TestRecord> modules = Modules(3);
  auto claim = channel.Claim(Record(modules[1]).Mac);  // the main window is saving to it
  batch.Start(Readdressed(modules));
  fake.loop.RunUntil(60);
  EXPECT_EQ(Result(modules[1]), "The module " + modules[1].MacText() +
                                    " is busy with another settings write or firmware send");
  // Module 2 took module 1's turn at 50.
  EXPECT_EQ(sent_at[modules[2].MacText()], 50);
  batch.Cancel();  // modules 0 and 2 wait for their answers
  EXPECT_EQ(Result(modules[0]), "Cancelled");
  EXPECT_EQ(Result(modules[2]), "Cancelled");
  EXPECT_EQ(udp().sent().size(), 2u);
  EXPECT_EQ(overs, 1);

  claim.reset();
  batch.Retry(modules[1].MacText());
  AnswerAt(130, modules[1]);
  fake.loop.RunFor(2000);
  EXPECT_EQ(sent_at[modules[1].MacText()], 100);  // 50 ms after the last SETT
  EXPECT_EQ(Result(modules[1]), "Saved");
  EXPECT_EQ(udp().sent().size(), 3u);
  EXPECT_EQ(overs, 2);
}

}  // namespace
}  // namespace lanthorn::testing
