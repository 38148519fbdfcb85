#include "engine/config_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "test_records.h"

namespace lanthorn::testing {
namespace {

// What each waiter of a test was handed.
struct Seen {
  std::vector<std::string> macs;
  std::vector<std::string> senders;
  std::vector<InterfaceId> interfaces;
};

class ConfigChannelTest : public ::testing::Test {
 protected:
  ConfigChannelTest() { channel.Bind(); }

  FakeSocket& udp() { return fake.sockets.socket("WinsockUDP"); }
  std::unique_ptr<ConfigChannel::Waiter> Record(AnswerKind kind, std::optional<MacBytes> mac,
                                                Seen& seen) {
    return channel.Wait(kind, mac, [&seen](const ConfigArrival& arrival) {
      seen.macs.push_back(MacKeyText(arrival.mac()));
      seen.senders.push_back(arrival.sender);
      seen.interfaces.push_back(arrival.interface);
    });
  }

  FakePlatform fake;
  ConfigChannel channel{fake.sockets, fake.interfaces, fake.diagnostics};
};

TEST_F(ConfigChannelTest, EachAnswerReachesTheWaitersOfItsTagAndMac) {
  const TestRecord a = TestRecord::WithMac(0x0A);
  const TestRecord b = TestRecord::WithMac(0x0B);
  Seen any_imin, any_setc, setc_of_a;
  const auto w1 = Record(AnswerKind::kImin, std::nullopt, any_imin);
  const auto w2 = Record(AnswerKind::kSetc, std::nullopt, any_setc);
  const auto w3 = Record(AnswerKind::kSetc, a.mac, setc_of_a);

  Bytes short_setc = a.answer("SETC");
  short_setc.pop_back();  // 85 bytes: dropped unread
  Bytes lower = a.answer("IMIN");
  lower[0] = 'i';
  Bytes long_imin = b.answer("IMIN");
  long_imin.resize(1500, 0xEE);  // the rest of a long datagram never matters

  const InterfaceId wlan0{"wlan0", 3};
  udp().DeliverDatagram(a.answer("IMIN"), "10.77.0.10", wlan0);
  udp().DeliverDatagram(short_setc, "10.77.0.10");
  udp().DeliverDatagram(lower, "10.77.0.10");
  udp().DeliverDatagram(a.answer("SETT"), "10.77.0.10");  // our own request heard back
  udp().DeliverDatagram(b.answer("SETC"), "10.77.0.11");
  udp().DeliverDatagram(a.answer("SETC"), "10.77.0.10");
  udp().DeliverDatagram(long_imin, "10.77.0.11");

  EXPECT_EQ(any_imin.macs, (std::vector<std::string>{a.MacText(), b.MacText()}));
  EXPECT_EQ(any_imin.senders, (std::vector<std::string>{"10.77.0.10", "10.77.0.11"}));
  EXPECT_EQ(any_imin.interfaces, (std::vector<InterfaceId>{wlan0, InterfaceId{}}));
  EXPECT_EQ(any_setc.macs, (std::vector<std::string>{b.MacText(), a.MacText()}));
  EXPECT_EQ(setc_of_a.macs, (std::vector<std::string>{a.MacText()}));
}

TEST_F(ConfigChannelTest, RecordBufferIsTheAnswersRecordThenZeros) {
  Bytes answer = TestRecord().answer("IMIN");
  answer.resize(120, 0xFF);  // bytes 86 and beyond are not the record's
  std::optional<RecordBuffer> got;
  const auto waiter = channel.Wait(AnswerKind::kImin, std::nullopt,
                                   [&](const ConfigArrival& arrival) { got = arrival.record; });
  udp().DeliverDatagram(answer);
  ASSERT_TRUE(got.has_value());
  for (std::size_t i = 0; i < 82; ++i) EXPECT_EQ((*got)[i], answer[i + 4]) << i;
  for (std::size_t i = 82; i < got->size(); ++i) EXPECT_EQ((*got)[i], 0) << i;
}

TEST_F(ConfigChannelTest, EndedWaitersHearNothingAndAFailingOneCostsTheOthersNothing) {
  Seen first, second;
  std::unique_ptr<ConfigChannel::Waiter> late;
  std::unique_ptr<ConfigChannel::Waiter> self;
  int self_calls = 0;
  // One that ends itself at its first answer and registers another, which waits for the next.
  self = channel.Wait(AnswerKind::kImin, std::nullopt, [&](const ConfigArrival&) {
    ++self_calls;
    self.reset();
    late = Record(AnswerKind::kImin, std::nullopt, second);
  });
  // A socket's failure is one a waiter may meet; anything else is a fault, and said.
  int failures = 0;
  const auto failing = channel.Wait(AnswerKind::kImin, std::nullopt, [&](const ConfigArrival&) {
    if (++failures == 1) throw SocketError(socket_error::kInvalidOperation, "closed");
    throw std::runtime_error("table full");
  });
  auto recorded = Record(AnswerKind::kImin, std::nullopt, first);

  EXPECT_NO_THROW(udp().DeliverDatagram(TestRecord::WithMac(1).answer()));
  recorded.reset();
  EXPECT_NO_THROW(udp().DeliverDatagram(TestRecord::WithMac(2).answer()));

  EXPECT_EQ(self_calls, 1);
  EXPECT_EQ(first.macs.size(), 1u);
  EXPECT_EQ(second.macs, std::vector<std::string>{TestRecord::WithMac(2).MacText()});
  EXPECT_EQ(fake.diagnostics.warnings,
            std::vector<std::string>{"WinsockUDP_DataArrival: unexpected failure: table full"});

  // Answers from the direct-search relay pass a waiter's failure to their reader.
  ConfigArrival arrival;
  arrival.kind = AnswerKind::kImin;
  EXPECT_THROW(channel.Deliver(arrival), std::runtime_error);
}

TEST_F(ConfigChannelTest, OneWriteOrSendPerModuleAtATime) {
  const MacBytes a = TestRecord::WithMac(0x0A).mac;
  const MacBytes b = TestRecord::WithMac(0x0B).mac;
  auto claim_a = channel.Claim(a);
  const auto claim_b = channel.Claim(b);  // another module is free
  try {
    channel.Claim(a);
    ADD_FAILURE() << "a second claim of one module succeeded";
  } catch (const ModuleBusy& busy) {
    EXPECT_NE(std::string(busy.what()).find(MacKeyText(a)), std::string::npos) << busy.what();
  }
  claim_a.reset();
  EXPECT_NO_THROW(channel.Claim(a));
}

TEST(ConfigChannelBindTest, BoundOnceWithTheBroadcastRemote) {
  FakePlatform fake;
  ConfigChannel channel{fake.sockets, fake.interfaces, fake.diagnostics};
  channel.Bind();
  EXPECT_NO_THROW(channel.Bind());
  FakeSocket& udp = fake.sockets.socket("WinsockUDP");
  EXPECT_EQ(udp.protocol(), SocketProtocol::kUdp);
  EXPECT_EQ(udp.state(), socket_state::kOpen);
  EXPECT_EQ(udp.localPort(), 5001);
  EXPECT_EQ(udp.remoteHost(), "255.255.255.255");
  EXPECT_EQ(udp.remotePort(), 1460);

  FakePlatform held;
  held.sockets.HoldPort("WinsockUDP");
  ConfigChannel refused{held.sockets, held.interfaces, held.diagnostics};
  try {
    refused.Bind();
    ADD_FAILURE() << "bind on a held port succeeded";
  } catch (const SocketError& error) {
    EXPECT_EQ(error.number(), socket_error::kAddressInUse);
  }
  EXPECT_FALSE(refused.bound());
}

TEST_F(ConfigChannelTest, ARouteNarrowsTheMessageToItsBoardsInterface) {
  fake.interfaces.interfaces = {Loopback(), Lan("lan0", 2, "10.77.0.1/24"),
                                Lan("lan1", 3, "10.78.0.1/24")};
  const Bytes message = TestRecord().answer("SETT");
  const auto indexes_of = [&](std::size_t from) {
    std::vector<int> indexes;
    for (std::size_t i = from; i < udp().sent().size(); ++i) {
      EXPECT_EQ(udp().sent()[i].remoteHost, "255.255.255.255");
      EXPECT_EQ(udp().sent()[i].remotePort, 1460);
      EXPECT_EQ(udp().sent()[i].data, message);
      indexes.push_back(udp().sent()[i].interface_index);
    }
    return indexes;
  };
  const struct {
    const char* name;
    std::optional<BoardRoute> route;
    int failures;
    std::vector<int> interfaces;
  } cases[] = {
      {"no route", std::nullopt, 0, {2, 3}},
      {"unknown interface", BoardRoute{0}, 0, {2, 3}},
      {"lan1", BoardRoute{3}, 0, {3}},
      {"an interface gone since", BoardRoute{9}, 0, {2, 3}},
      {"its interface cannot send", BoardRoute{3}, 1, {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = udp().sent().size();
    for (int i = 0; i < c.failures; ++i)
      udp().FailNext("sendData", socket_error::kNetworkUnreachable);
    channel.Send(message, c.route);
    EXPECT_EQ(indexes_of(before), c.interfaces);
  }

  // With one network the system routes the one datagram, route or not.
  fake.interfaces.interfaces = {Loopback(), Lan("lan0", 2, "10.77.0.1/24")};
  const std::size_t before = udp().sent().size();
  channel.Send(message, BoardRoute{2});
  EXPECT_EQ(indexes_of(before), std::vector<int>{0});
}

}  // namespace
}  // namespace lanthorn::testing
