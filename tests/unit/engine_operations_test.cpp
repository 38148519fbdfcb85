#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/discovery.h"
#include "engine/firmware_send.h"
#include "engine/firmware_send_runner.h"
#include "engine/settings_write.h"
#include "fake_platform.h"
#include "fake_window_services.h"
#include "test_records.h"

namespace lanthorn::testing {
namespace {

// The channel on the fakes, bound, with helpers to play the modules.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { channel.Bind(); }

  FakeSocket& udp() { return fake.sockets.socket("WinsockUDP"); }
  void AnswerAt(std::int64_t time, const TestRecord& module, const std::string& tag) {
    fake.loop.ScheduleAt(time,
                         [this, bytes = module.answer(tag)] { udp().DeliverDatagram(bytes); });
  }
  std::vector<Bytes> Sent() {
    std::vector<Bytes> out;
    for (const SentData& d : udp().sent()) out.push_back(d.data);
    return out;
  }

  FakePlatform fake;
  ConfigChannel channel{fake.sockets, fake.interfaces, fake.diagnostics};
};

// ---------------------------------------------------------------------------------------
// Discovery

struct DiscoveryLog : DiscoveryListener {
  void OnBoardFound(const ConfigArrival& answer) override {
    found.push_back(MacKeyText(answer.mac()) + "@" + std::to_string(loop->now()));
  }
  void OnDiscoveryEnded(bool cancelled) override {
    ends.push_back(std::string(cancelled ? "cancelled" : "over") + "@" +
                   std::to_string(loop->now()));
  }
  FakeEventLoop* loop = nullptr;
  std::vector<std::string> found;
  std::vector<std::string> ends;
};

TEST_F(EngineTest, DiscoveryListsEachModuleOnceInArrivalOrderForTheWaitGiven) {
  const TestRecord a = TestRecord::WithMac(0x0A), b = TestRecord::WithMac(0x0B),
                   c = TestRecord::WithMac(0x0C);
  DiscoveryLog log;
  log.loop = &fake.loop;
  Discovery discovery(channel, fake.loop, log);
  AnswerAt(10, b, "IMIN");
  AnswerAt(20, a, "IMIN");
  AnswerAt(30, b, "IMIN");  // B again: its first answer stands
  AnswerAt(40, a, "SETC");  // not an answer to FIND
  AnswerAt(1999, c, "IMIN");
  AnswerAt(2001, TestRecord::WithMac(0x0D), "IMIN");  // after the wait

  discovery.Start({2000, true});
  EXPECT_EQ(Sent(), std::vector<Bytes>{Bytes({'F', 'I', 'N', 'D'})});
  fake.loop.RunUntil(5000);

  EXPECT_EQ(log.found, (std::vector<std::string>{b.MacText() + "@10", a.MacText() + "@20",
                                                 c.MacText() + "@1999"}));
  EXPECT_EQ(log.ends, std::vector<std::string>{"over@2000"});
  ASSERT_EQ(discovery.found().size(), 3u);
  RecordBuffer first{};
  const Bytes answer = b.answer("IMIN");
  std::copy(answer.begin() + 4, answer.end(), first.begin());
  EXPECT_EQ(discovery.found()[0].record, first);
  EXPECT_EQ(MacKeyText(discovery.found()[0].mac()), b.MacText());
  EXPECT_FALSE(discovery.running());
}

TEST_F(EngineTest, AnswersLostToAFullBufferAreAskedForAgain_EachModuleStaysOneRow) {
  const TestRecord a = TestRecord::WithMac(0x0A), b = TestRecord::WithMac(0x0B),
                   c = TestRecord::WithMac(0x0C), d = TestRecord::WithMac(0x0D);
  DiscoveryLog log;
  log.loop = &fake.loop;
  Discovery discovery(channel, fake.loop, log);
  // d's answer and another are lost; the system tells with the next datagram read, c's.
  AnswerAt(10, a, "IMIN");
  AnswerAt(20, b, "IMIN");
  fake.loop.ScheduleAt(30, [this] { udp().LoseDatagrams(2); });
  AnswerAt(40, c, "IMIN");
  // Every module answers the second FIND, which goes out 300 ms after the first.
  std::vector<std::size_t> finds_at;
  for (std::int64_t t : {299, 301}) {
    fake.loop.ScheduleAt(t, [this, &finds_at] { finds_at.push_back(Sent().size()); });
  }
  for (const TestRecord* module : {&a, &b, &c, &d}) AnswerAt(350, *module, "IMIN");

  discovery.Start({2000, true});
  fake.loop.RunUntil(5000);

  EXPECT_EQ(finds_at, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(Sent(), (std::vector<Bytes>(2, BuildFindMessage())));
  EXPECT_EQ(log.found, (std::vector<std::string>{a.MacText() + "@10", b.MacText() + "@20",
                                                 c.MacText() + "@40", d.MacText() + "@350"}));
  EXPECT_EQ(discovery.lost(), 2u);
  EXPECT_EQ(discovery.recovered(), 1u);
}

TEST_F(EngineTest, DiscoveryAsksAgainOnlyForNewLossesEvery300msAtMostAndNotLate) {
  DiscoveryLog log;
  log.loop = &fake.loop;
  Discovery discovery(channel, fake.loop, log);
  std::vector<std::size_t> finds;
  const auto count_at = [&](std::int64_t t) {
    fake.loop.ScheduleAt(t, [this, &finds] { finds.push_back(Sent().size()); });
  };
  const auto lose_at = [this](std::int64_t t) {
    fake.loop.ScheduleAt(t, [this] { udp().LoseDatagrams(1); });
  };
  lose_at(50);    // asked again at 300, 300 ms after the first FIND
  lose_at(120);   // the same ask covers it
  lose_at(350);   // asked again at 600
  lose_at(1550);  // too late: answers to a FIND now would miss the window's wait
  for (std::int64_t t : {299, 301, 599, 601, 1999}) count_at(t);

  discovery.Start({2000, true});
  fake.loop.RunUntil(5000);
  EXPECT_EQ(finds, (std::vector<std::size_t>{1, 2, 2, 3, 3}));
  EXPECT_EQ(discovery.lost(), 3u);

  // Without losses, one FIND; a search that sends no FIND never asks again.
  discovery.Start({2000, true});
  fake.loop.RunFor(3000);
  EXPECT_EQ(Sent().size(), 4u);
  discovery.Start({2000, false});
  lose_at(fake.loop.now() + 10);
  fake.loop.RunFor(3000);
  EXPECT_EQ(Sent().size(), 4u);
  EXPECT_EQ(discovery.lost(), 0u);
}

TEST_F(EngineTest, DiscoveryCancelledOrRestartedReportsCancelledAndNothingAfter) {
  DiscoveryLog log;
  log.loop = &fake.loop;
  Discovery discovery(channel, fake.loop, log);
  discovery.Start({0, true});  // no time limit
  AnswerAt(100, TestRecord::WithMac(1), "IMIN");
  fake.loop.RunUntil(50000);
  EXPECT_EQ(log.found.size(), 1u);
  EXPECT_TRUE(log.ends.empty());

  // A new search starts afresh: the old one ends first, a module found then counts again.
  discovery.Start({2000, true});
  EXPECT_EQ(log.ends, std::vector<std::string>{"cancelled@50000"});
  AnswerAt(50100, TestRecord::WithMac(1), "IMIN");
  fake.loop.RunUntil(50200);
  EXPECT_EQ(log.found.size(), 2u);

  discovery.Cancel();
  discovery.Cancel();  // harmless
  AnswerAt(50300, TestRecord::WithMac(2), "IMIN");
  fake.loop.RunUntil(60000);
  EXPECT_EQ(log.found.size(), 2u);
  EXPECT_EQ(log.ends, (std::vector<std::string>{"cancelled@50000", "cancelled@50200"}));

  // FIND that cannot go out: nothing runs, nothing is reported.
  udp().FailNext("sendData", socket_error::kNetworkUnreachable);
  EXPECT_THROW(discovery.Start({2000, true}), SocketError);
  EXPECT_FALSE(discovery.running());
  AnswerAt(60100, TestRecord::WithMac(3), "IMIN");
  fake.loop.RunUntil(70000);
  EXPECT_EQ(log.found.size(), 2u);
  EXPECT_EQ(log.ends.size(), 2u);
}

// ---------------------------------------------------------------------------------------
// Settings: values to bytes

SettingsValues ValuesOf(const TestRecord& r) {
  SettingsValues v;
  v.debug = false;
  v.local_ip = "10.77.0.20";
  v.subnet_mask = "255.255.255.0";
  v.gateway = "10.77.0.1";
  v.local_port = "10003";
  v.op_mode = 1;
  v.server_ip = "10.77.0.4";
  v.server_port = "8083";
  v.idle_time = "5";
  v.packing_time = "100";
  v.packing_size = "64";
  v.packing_char = "0D";
  v.baud_code = r.baud_code;
  v.data_bits = r.data_bits;
  v.parity = r.parity;
  v.stop_bits = r.stop_bits;
  v.flow_control = r.flow;
  return v;
}

TEST(SettingsEncodingTest, EachFieldIsCheckedAndEncodedAsTheRecordHasIt) {
  const TestRecord module;
  using Change = std::function<void(SettingsValues&)>;
  // Offsets in the record, read independently of the codec.
  const struct {
    const char* name;
    Change change;
    std::size_t offset;
    Bytes bytes;  // empty: the save must stop
    std::string error;
  } cases[] = {
      {"port 65535", [](auto& v) { v.local_port = "65535"; }, 19, {0xFF, 0xFF}, ""},
      {"port 65536", [](auto& v) { v.local_port = "65536"; }, 19, {}, kInvalidParameterValue},
      {"port with sign", [](auto& v) { v.local_port = "+80"; }, 19, {0x00, 0x50}, ""},
      {"port empty", [](auto& v) { v.local_port = ""; }, 19, {}, kInvalidParameterValue},
      {"packing size 300", [](auto& v) { v.packing_size = "300"; }, 33, {0x01, 0x2C}, ""},
      {"packing size 40000",
       [](auto& v) { v.packing_size = "40000"; },
       33,
       {},
       kInvalidParameterValue},
      {"packing time 40000", [](auto& v) { v.packing_time = "40000"; }, 35, {0x9C, 0x40}, ""},
      {"packing char d", [](auto& v) { v.packing_char = "d"; }, 32, {0x0D}, ""},
      {"packing char g", [](auto& v) { v.packing_char = "g"; }, 32, {}, kInvalidParameterValue},
      {"three parts", [](auto& v) { v.local_ip = "10.77.0"; }, 7, {}, "Invalid IP Address."},
      {"a part above 255",
       [](auto& v) { v.subnet_mask = "255.256.0.0"; },
       11,
       {},
       "Invalid Subnet Mask."},
      {"letters in a part",
       [](auto& v) { v.gateway = "10.a.0.1"; },
       15,
       {},
       kInvalidParameterValue},
      {"empty part",
       [](auto& v) { v.server_ip = "10..0.1"; },
       21,
       {},
       "Invalid Server IP Address."},
      {"no flow choice", [](auto& v) { v.flow_control.reset(); }, 31, {}, kInvalidParameterValue},
      {"mode client", [](auto& v) { v.op_mode = 0; }, 6, {0}, ""},
      {"mode server", [](auto& v) { v.op_mode = 2; }, 6, {2}, ""},
      {"debug on", [](auto& v) { v.debug = true; }, 39, {0}, ""},
      {"dhcp and udp", [](auto& v) { v.dhcp = v.udp_mode = true; }, 42, {1, 1}, ""},
      {"dns server",
       [](auto& v) {
         v.dns = true;
         v.dns_server_ip = "8.8.4.4";
         v.server_domain = "a.example";
       },
       45,
       {1, 8, 8, 4, 4, 'a', '.'},
       ""},
      {"dns server refused",
       [](auto& v) {
         v.dns = true;
         v.dns_server_ip = "8.8.4";
       },
       50,
       {},
       "Invalid DNS Server IP Address."},
      {"domain of 33 bytes",
       [](auto& v) {
         v.dns = true;
         v.dns_server_ip = "8.8.4.4";
         v.server_domain = std::string(33, 'x');
       },
       54,
       {},
       kInvalidParameterValue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoardConfig board = BoardConfig::Decode(module.bytes());
    SettingsValues values = ValuesOf(module);
    c.change(values);
    std::string error;
    try {
      ApplySettings(values, board);
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    if (c.bytes.empty()) continue;
    const auto bytes = board.Encode();
    EXPECT_EQ(Bytes(bytes.begin() + static_cast<long>(c.offset),
                    bytes.begin() + static_cast<long>(c.offset + c.bytes.size())),
              c.bytes);
    // Every accepted save is not connected and carries the marker and trailer.
    EXPECT_EQ(bytes[44], 0);  // Connected
    EXPECT_EQ(Bytes(bytes.begin() + 82, bytes.end()), (Bytes{1, 0x40, 0x40, 0x40}));
  }
}

TEST(SettingsEncodingTest, ARefusalLeavesTheFieldsBeforeItWrittenAndNamesItsField) {
  const TestRecord module;
  BoardConfig board = BoardConfig::Decode(module.bytes());
  SettingsValues values = ValuesOf(module);
  values.local_port = "9";
  values.server_ip = "1.2.3.999";
  try {
    ApplySettings(values, board);
    ADD_FAILURE() << "accepted";
  } catch (const AddressRefused& refused) {
    EXPECT_EQ(refused.field(), AddressField::kServerIp);
  }
  EXPECT_EQ(board.LocalPort, 9);
  EXPECT_EQ(board.Connected, 0);
  EXPECT_EQ(board.ServerIp, (Address{1, 2, 3, 4}));  // the parts before the refused one
  EXPECT_EQ(board.SaveMarker, 0);                    // not reached
  // DNS off clears both DNS fields whatever they held.
  board.DnsServerIp = {9, 9, 9, 9};
  board.ServerDomain.fill('z');
  values.server_ip = "10.77.0.4";
  values.dns_server_ip = "not read";
  ApplySettings(values, board);
  EXPECT_EQ(board.DnsServerIp, (Address{0, 0, 0, 0}));
  EXPECT_EQ(board.ServerDomain, (std::array<std::uint8_t, kDomainSize>{}));
}

// ---------------------------------------------------------------------------------------
// Settings write

struct WriteLog : SettingsWriteListener {
  void OnSettingsWriteResult(const SettingsWriteResult& result) override {
    results.push_back(result);
    times.push_back(loop->now());
  }
  FakeEventLoop* loop = nullptr;
  std::vector<SettingsWriteResult> results;
  std::vector<std::int64_t> times;
};

TEST_F(EngineTest, SettingsWriteSendsOneNormalisedSettAndTakesOnlyItsModulesSetc) {
  const TestRecord a = TestRecord::WithMac(0x0A), b = TestRecord::WithMac(0x0B);
  WriteLog log;
  log.loop = &fake.loop;
  SettingsWrite write(channel, fake.loop, log);
  write.Start(BoardConfig::Decode(a.bytes()), {1000, true, std::nullopt});  // Connected 1 in it

  Bytes expected = {'S', 'E', 'T', 'T'};
  const Bytes record = a.bytes();
  expected.insert(expected.end(), record.begin(), record.begin() + 82);
  expected[4 + 44] = 0;  // Connected
  expected.insert(expected.end(), {1, 0x40, 0x40, 0x40});
  EXPECT_EQ(Sent(), std::vector<Bytes>{expected});

  AnswerAt(100, b, "SETC");
  AnswerAt(200, a, "IMIN");
  AnswerAt(300, a, "SETC");
  AnswerAt(400, a, "SETC");
  fake.loop.RunUntil(5000);
  ASSERT_EQ(log.results.size(), 1u);
  EXPECT_EQ(log.results[0].outcome, SettingsWriteResult::Outcome::kConfirmed);
  EXPECT_EQ(log.times[0], 300);
  ASSERT_TRUE(log.results[0].answer.has_value());
  EXPECT_EQ(MacKeyText(log.results[0].answer->mac()), a.MacText());
}

TEST_F(EngineTest, SettingsWriteEndsOnceByTimeOrCancelAndNothingAfter) {
  const TestRecord a = TestRecord::WithMac(0x0A);
  WriteLog log;
  log.loop = &fake.loop;
  SettingsWrite write(channel, fake.loop, log);

  write.Start(BoardConfig::Decode(a.bytes()), {1000, true, std::nullopt});
  AnswerAt(1200, a, "SETC");  // late
  fake.loop.RunUntil(2000);
  ASSERT_EQ(log.results.size(), 1u);
  EXPECT_EQ(log.results[0].outcome, SettingsWriteResult::Outcome::kNoAnswer);
  EXPECT_EQ(log.times[0], 1000);

  write.Start(BoardConfig::Decode(a.bytes()), {0, true, std::nullopt});
  fake.loop.RunUntil(60000);
  EXPECT_EQ(log.results.size(), 1u);  // no time limit
  write.Cancel();
  AnswerAt(60100, a, "SETC");
  fake.loop.RunUntil(61000);
  ASSERT_EQ(log.results.size(), 2u);
  EXPECT_EQ(log.results[1].outcome, SettingsWriteResult::Outcome::kCancelled);
}

TEST_F(EngineTest, OneWriteOrFirmwareSendPerModule) {
  const TestRecord a = TestRecord::WithMac(0x0A), b = TestRecord::WithMac(0x0B);
  WriteLog log;
  log.loop = &fake.loop;
  SettingsWrite first(channel, fake.loop, log);
  SettingsWrite second(channel, fake.loop, log);
  first.Start(BoardConfig::Decode(a.bytes()), {0, true, std::nullopt});
  const std::size_t sent = udp().sent().size();
  EXPECT_THROW(second.Start(BoardConfig::Decode(a.bytes()), {0, true, std::nullopt}), ModuleBusy);
  EXPECT_THROW(FirmwareSend(channel, BoardConfig::Decode(a.bytes())), ModuleBusy);
  EXPECT_EQ(udp().sent().size(), sent);  // the refused write sent nothing
  EXPECT_NO_THROW(second.Start(BoardConfig::Decode(b.bytes()), {0, true, std::nullopt}));

  // A SETT that could not go out leaves the module free.
  first.Cancel();
  udp().FailNext("sendData");
  EXPECT_THROW(first.Start(BoardConfig::Decode(a.bytes()), {0, true, std::nullopt}), SocketError);
  EXPECT_FALSE(first.running());
  EXPECT_NO_THROW(FirmwareSend(channel, BoardConfig::Decode(a.bytes())));
}

// ---------------------------------------------------------------------------------------
// Firmware send: the rules

TEST_F(EngineTest, FirmwareVerdictFollowsHowTheConnectionEnds) {
  enum class End { kClose, kError, kEndWait };
  const struct {
    const char* name;
    std::size_t chunks_handed_over;  // of 3
    bool finished;
    End end;
    long unwritten;
    FirmwareVerdict verdict;
  } cases[] = {
      {"closed after everything went out", 3, true, End::kClose, 0, FirmwareVerdict::kDelivered},
      {"end wait after everything went out", 3, true, End::kEndWait, 0,
       FirmwareVerdict::kDelivered},
      {"closed before the last chunk", 2, false, End::kClose, 0, FirmwareVerdict::kFailed},
      {"closed with bytes waiting", 3, true, End::kClose, 100, FirmwareVerdict::kFailed},
      {"end wait with bytes waiting", 3, true, End::kEndWait, 100, FirmwareVerdict::kFailed},
      {"error during the file", 1, false, End::kError, 0, FirmwareVerdict::kFailed},
      {"error after the last chunk, before it is through", 3, false, End::kError, 0,
       FirmwareVerdict::kFailed},
      {"error after, everything out: the module restarting", 3, true, End::kError, 0,
       FirmwareVerdict::kPending},
      {"error after, bytes waiting", 3, true, End::kError, 100, FirmwareVerdict::kFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FirmwareSend send(channel, BoardConfig::Decode(TestRecord().bytes()));
    send.Begin(std::make_unique<MemoryReader>(Bytes(2100, 1)), 0);
    for (std::size_t i = 0; i < c.chunks_handed_over; ++i) {
      send.NextChunk();
      send.ChunkHandedOver(0);
    }
    if (c.finished) send.Finish();
    FirmwareVerdict verdict = FirmwareVerdict::kPending;
    switch (c.end) {
      case End::kClose:
      case End::kEndWait:
        verdict = send.ConnectionEnded(c.unwritten);
        break;
      case End::kError:
        verdict = send.ConnectionError(c.unwritten);
        break;
    }
    EXPECT_EQ(verdict, c.verdict);
    // A verdict is given once, and a driver still in its chunk loop reads no further.
    if (verdict != FirmwareVerdict::kPending) {
      EXPECT_EQ(send.ConnectionEnded(0), FirmwareVerdict::kPending);
      EXPECT_EQ(send.Fail(), FirmwareVerdict::kPending);
      if (send.MoreChunks()) {
        EXPECT_THROW(send.NextChunk(), FileError);
      }
    }
  }
}

TEST_F(EngineTest, FirmwareStreamIsTheLengthThenChunksDueFromEachHandOver) {
  FirmwareSend send(channel, BoardConfig::Decode(TestRecord().bytes()));
  EXPECT_EQ(send.Begin(std::make_unique<MemoryReader>(Bytes(3000, 7)), 1000),
            (Bytes{0x00, 0x00, 0x0B, 0xB8}));
  EXPECT_EQ(send.LengthCheckDue(), 1300);
  std::vector<std::size_t> sizes;
  std::vector<double> dues;
  double now = 1300;
  while (send.MoreChunks()) {
    dues.push_back(send.NextChunkDue());
    sizes.push_back(send.NextChunk().size());
    now = send.NextChunkDue() + 40;  // each hand-over 40 ms late
    send.ChunkHandedOver(now);
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1024, 1024, 952}));
  EXPECT_EQ(dues, (std::vector<double>{1800, 2340, 2880}));
  EXPECT_EQ(send.sent(), 3000u);

  FirmwareSend empty(channel, BoardConfig::Decode(TestRecord::WithMac(9).bytes()));
  EXPECT_THROW(empty.Begin(std::make_unique<MemoryReader>(Bytes()), 0), FileError);
}

// ---------------------------------------------------------------------------------------
// Firmware send runner: many at once, from timers

struct RunnerLog : FirmwareSendListener {
  void OnFirmwareProgress(const MacBytes& mac, std::uint64_t sent, std::uint64_t) override {
    progress[MacKeyText(mac)].push_back(sent);
  }
  void OnFirmwareResult(const MacBytes& mac, FirmwareOutcome outcome,
                        const std::string& detail) override {
    results[MacKeyText(mac)].push_back({outcome, detail, loop->now()});
  }
  struct Result {
    FirmwareOutcome outcome;
    std::string detail;
    std::int64_t time;
  };
  FakeEventLoop* loop = nullptr;
  std::map<std::string, std::vector<std::uint64_t>> progress;
  std::map<std::string, std::vector<Result>> results;
};

class RunnerTest : public EngineTest {
 protected:
  RunnerTest() {
    log.loop = &fake.loop;
    // Each module accepts its connection 100 ms after the connect, unless told to refuse.
    fake.sockets.OnConnect([this](FakeSocket& socket) {
      connects[socket.name()] = fake.loop.now();
      const bool refuse = refused.count(socket.remoteHost()) != 0;
      fake.loop.ScheduleAfter(100, [&socket, refuse] {
        if (refuse) {
          socket.RaiseError();
        } else {
          socket.CompleteConnect();
        }
      });
    });
  }
  static FirmwareTarget Target(const TestRecord& module, const std::string& host) {
    return {BoardConfig::Decode(module.bytes()), host, std::nullopt};
  }
  FakeSocket& stream(const TestRecord& module) {
    return fake.sockets.socket("firmware " + module.MacText());
  }

  RunnerLog log;
  std::map<std::string, std::int64_t> connects;
  std::set<std::string> refused;
  FirmwareSendRunner runner{channel, fake.sockets, fake.loop, log};
};

Bytes Image(std::size_t size, int seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed * 101);
  return bytes;
}

TEST_F(RunnerTest, TwoModulesAtOnceEachGetTheirOwnStreamAtThePace) {
  const TestRecord a = TestRecord::WithMac(0x0A), b = TestRecord::WithMac(0x0B);
  const Bytes image_a = Image(3000, 1), image_b = Image(2048, 2);
  runner.Start(Target(a, "10.77.0.10"), std::make_unique<MemoryReader>(image_a));
  fake.loop.RunUntil(250);
  runner.Start(Target(b, "10.77.0.11"), std::make_unique<MemoryReader>(image_b));
  EXPECT_EQ(runner.running(), 2u);
  // One FIRS each, with its record.
  EXPECT_EQ(Sent(), (std::vector<Bytes>{BuildFirsMessage(BoardConfig::Decode(a.bytes())),
                                        BuildFirsMessage(BoardConfig::Decode(b.bytes()))}));
  fake.loop.RunUntil(20000);

  for (const auto& [module, image, start, host] :
       {std::tuple{a, image_a, 0, "10.77.0.10"}, std::tuple{b, image_b, 250, "10.77.0.11"}}) {
    SCOPED_TRACE(module.MacText());
    FakeSocket& socket = stream(module);
    EXPECT_EQ(socket.remoteHost(), host);
    EXPECT_EQ(socket.remotePort(), 1470);
    // Connect 500 ms after FIRS; the length at once; each chunk 500 ms after the one
    // before, the first 300 + 500 ms after the length.
    EXPECT_EQ(connects.at(socket.name()), start + 500);
    Bytes body;
    for (std::size_t i = 1; i < socket.sent().size(); ++i) {
      body.insert(body.end(), socket.sent()[i].data.begin(), socket.sent()[i].data.end());
    }
    const Bytes length = {0, 0, static_cast<std::uint8_t>(image.size() >> 8),
                          static_cast<std::uint8_t>(image.size())};
    ASSERT_FALSE(socket.sent().empty());
    EXPECT_EQ(socket.sent()[0].data, length);
    EXPECT_EQ(body, image);
    const std::size_t chunks = (image.size() + 1023) / 1024;
    EXPECT_EQ(socket.sent().size(), chunks + 1);
    std::vector<std::uint64_t> expected_progress;
    for (std::size_t k = 1; k <= chunks; ++k) {
      expected_progress.push_back(std::min<std::uint64_t>(k * 1024, image.size()));
    }
    EXPECT_EQ(log.progress[module.MacText()], expected_progress);
    // The module never closes: the end wait, 3000 ms after the last chunk, decides.
    const std::int64_t last_chunk =
        start + 500 + 100 + 300 + 500 * static_cast<std::int64_t>(chunks);
    ASSERT_EQ(log.results[module.MacText()].size(), 1u);
    EXPECT_EQ(log.results[module.MacText()][0].outcome, FirmwareOutcome::kDelivered);
    EXPECT_EQ(log.results[module.MacText()][0].time, last_chunk + 3000);
    EXPECT_EQ(socket.state(), socket_state::kClosed);
  }
  EXPECT_EQ(runner.running(), 0u);
}

TEST_F(RunnerTest, OneFailingOrCancelledSendCostsTheOthersNothing) {
  const TestRecord a = TestRecord::WithMac(0x0A), b = TestRecord::WithMac(0x0B),
                   c = TestRecord::WithMac(0x0C), d = TestRecord::WithMac(0x0D);
  refused.insert("10.77.0.11");
  runner.Start(Target(a, "10.77.0.10"), std::make_unique<MemoryReader>(Image(3000, 1)));
  runner.Start(Target(b, "10.77.0.11"), std::make_unique<MemoryReader>(Image(3000, 2)));
  runner.Start(Target(c, "10.77.0.12"), std::make_unique<MemoryReader>(Image(3000, 3)));
  runner.Start(Target(d, "10.77.0.13"), std::make_unique<MemoryReader>(Image(3000, 4)));
  EXPECT_THROW(runner.Start(Target(a, "10.77.0.10"), std::make_unique<MemoryReader>(Bytes(5))),
               ModuleBusy);
  // c hangs up after its first chunk; d is cancelled after its second.
  fake.loop.ScheduleAt(1500, [this, &c] { stream(c).PeerClose(); });
  fake.loop.ScheduleAt(1950, [this, &d] { runner.Cancel(d.mac); });
  fake.loop.RunUntil(20000);

  const auto outcome = [&](const TestRecord& m) {
    EXPECT_EQ(log.results[m.MacText()].size(), 1u) << m.MacText();
    return log.results[m.MacText()].at(0).outcome;
  };
  EXPECT_EQ(outcome(a), FirmwareOutcome::kDelivered);
  EXPECT_EQ(outcome(b), FirmwareOutcome::kFailed);
  EXPECT_EQ(outcome(c), FirmwareOutcome::kFailed);
  EXPECT_EQ(outcome(d), FirmwareOutcome::kCancelled);
  EXPECT_EQ(log.results[d.MacText()][0].detail, "cancelled");
  EXPECT_EQ(stream(a).sent().size(), 4u);
  EXPECT_TRUE(stream(b).sent().empty());
  EXPECT_EQ(stream(c).sent().size(), 2u);  // the length and one chunk
  EXPECT_EQ(stream(d).sent().size(), 3u);
  EXPECT_EQ(stream(d).state(), socket_state::kClosed);
  EXPECT_EQ(log.progress[d.MacText()].size(), 2u);

  // Each module is free again.
  EXPECT_NO_THROW(runner.Start(Target(d, "10.77.0.13"), std::make_unique<MemoryReader>(Bytes(5))));
  runner.CancelAll();
  EXPECT_EQ(log.results[d.MacText()].size(), 2u);
  EXPECT_EQ(runner.running(), 0u);
}

}  // namespace
}  // namespace lanthorn::testing
