#include "config/config_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_platform.h"

namespace lanthorn {
namespace {

using testing::FakePlatform;
using testing::FakeSocket;

constexpr char kUdpName[] = "WinsockUDP";
constexpr char kDirectName[] = "WinsockDirect(0)";

// `size` bytes starting with `tag`, the rest counting up from 1 so that every offset differs.
Bytes Message(const std::string& tag, std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = i < tag.size() ? static_cast<std::uint8_t>(tag[i]) : static_cast<std::uint8_t>(i);
  }
  return bytes;
}

// What the waiting operations must get: message bytes 4..85, then zeros.
RecordBuffer ExpectedBuffer(const Bytes& message) {
  RecordBuffer buffer{};
  for (std::size_t i = 0; i < 82; ++i) buffer[i] = message.at(i + 4);
  return buffer;
}

// The channel and the direct search, with one operation waiting for each kind of answer.
class ConfigTransportTest : public ::testing::Test {
 protected:
  FakeSocket& udp() { return fake.sockets.socket(kUdpName); }
  FakeSocket& direct() { return fake.sockets.socket(kDirectName); }
  void OpenConnectedDirect() {
    transport.OpenDirect();
    direct().CompleteConnect();
  }

  FakePlatform fake;
  std::vector<RecordBuffer> added;    // IMIN records
  std::vector<RecordBuffer> updated;  // SETC records
  std::function<void(const RecordBuffer&)> on_add;
  ConfigChannel channel{fake.sockets, fake.interfaces, fake.diagnostics};
  ConfigTransport transport{fake.platform, channel};
  std::unique_ptr<ConfigChannel::Waiter> imin =
      channel.Wait(AnswerKind::kImin, std::nullopt, [this](const ConfigArrival& a) {
        added.push_back(a.record);
        if (on_add) on_add(a.record);
      });
  std::unique_ptr<ConfigChannel::Waiter> setc =
      channel.Wait(AnswerKind::kSetc, std::nullopt,
                   [this](const ConfigArrival& a) { updated.push_back(a.record); });
};

struct DatagramCase {
  std::string name;
  Bytes bytes;
};

std::vector<DatagramCase> DatagramCases() {
  std::vector<DatagramCase> cases = {
      {"empty", {}},
      {"4-byte IMIN", Message("IMIN", 4)},
      {"85-byte IMIN", Message("IMIN", 85)},
      {"85-byte SETC", Message("SETC", 85)},
      {"86-byte IMIN", Message("IMIN", 86)},
      {"86-byte SETC", Message("SETC", 86)},
      {"100-byte IMIN", Message("IMIN", 100)},
      {"120-byte SETC", Message("SETC", 120)},
      {"1500-byte IMIN", Message("IMIN", 1500)},
      {"lower-case imin", Message("imin", 100)},
      {"lower-case setc", Message("setc", 100)},
      {"mixed-case IMIn", Message("IMIn", 100)},
      {"own SETT request", Message("SETT", 90)},
      {"own FIND request", Message("FIND", 90)},
      {"zero tag", Message(std::string(4, '\0'), 100)},
  };
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 220);
  for (int i = 0; i < 30; ++i) {
    Bytes bytes(static_cast<std::size_t>(length(random)));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    // A third keep their random tag; the others get a real answer tag.
    const char* tags[] = {nullptr, "IMIN", "SETC"};
    if (const char* tag = tags[i % 3]; tag != nullptr) {
      for (std::size_t k = 0; k < 4 && k < bytes.size(); ++k) {
        bytes[k] = static_cast<std::uint8_t>(tag[k]);
      }
    }
    cases.push_back({"random " + std::to_string(i) + " (" + std::to_string(bytes.size()) + ")",
                     std::move(bytes)});
  }
  return cases;
}

bool HasTag(const Bytes& bytes, const char* tag) {
  return bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, tag);
}

// Which operation state takes them is the window's to decide (board discovery and save tests).
TEST_F(ConfigTransportTest, UdpAnswersReachTheOperationsWaitingForTheirTag) {
  channel.Bind();  // datagrams reach a bound socket only
  for (const DatagramCase& datagram : DatagramCases()) {
    // Read independently of the channel's own constants.
    const bool parsed = datagram.bytes.size() >= 86;
    const bool imin = parsed && HasTag(datagram.bytes, "IMIN");
    const bool setc = parsed && HasTag(datagram.bytes, "SETC");
    SCOPED_TRACE(datagram.name);
    added.clear();
    updated.clear();

    udp().DeliverDatagram(datagram.bytes);

    const std::vector<RecordBuffer> none;
    const auto expected = [&](bool accepted) {
      return accepted ? std::vector<RecordBuffer>{ExpectedBuffer(datagram.bytes)} : none;
    };
    EXPECT_EQ(added, expected(imin));
    EXPECT_EQ(updated, expected(setc));
  }
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

TEST_F(ConfigTransportTest, UdpFailuresLoseOnlyTheirDatagram) {
  channel.Bind();  // datagrams reach a bound socket only
  const Bytes answer = Message("IMIN", 90);

  udp().FailNext("getData");
  EXPECT_NO_THROW(udp().DeliverDatagram(answer));
  EXPECT_TRUE(added.empty());

  udp().FailNext("getData");
  EXPECT_NO_THROW(udp().DeliverDatagram(Message("IMIN", 40)));

  on_add = [](const RecordBuffer&) { throw std::runtime_error("board table full"); };
  EXPECT_NO_THROW(udp().DeliverDatagram(answer));
  EXPECT_NO_THROW(udp().DeliverDatagram(answer));

  EXPECT_EQ(added, (std::vector<RecordBuffer>{ExpectedBuffer(answer), ExpectedBuffer(answer)}));
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

TEST_F(ConfigTransportTest, DirectRecordInPiecesIsLostAndTheConnectionStaysOpen) {
  OpenConnectedDirect();
  const Bytes answer = Message("IMIN", 90);

  direct().DeliverStream(Bytes(answer.begin(), answer.begin() + 50));
  direct().DeliverStream(Bytes(answer.begin() + 50, answer.end()));

  EXPECT_TRUE(added.empty());
  EXPECT_EQ(direct().CloseCalls(), 0);
  EXPECT_EQ(direct().state(), socket_state::kConnected);
  EXPECT_EQ(direct().bytesReceived(), 0);
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

TEST_F(ConfigTransportTest, DirectWholeRecordIsParsedAndClosesTheConnection) {
  const struct {
    const char* name;
    Bytes bytes;
    bool add;
    bool update;
  } cases[] = {
      {"IMIN", Message("IMIN", 90), true, false},
      {"SETC", Message("SETC", 86), false, true},
      {"unknown tag", Message("XXXX", 90), false, false},
      {"more than one read", Message("IMIN", 150), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    added.clear();
    updated.clear();
    OpenConnectedDirect();
    const int closes_before = direct().CloseCalls();

    direct().DeliverStream(c.bytes);

    const std::vector<RecordBuffer> one{ExpectedBuffer(c.bytes)};
    EXPECT_EQ(added, c.add ? one : std::vector<RecordBuffer>{});
    EXPECT_EQ(updated, c.update ? one : std::vector<RecordBuffer>{});
    EXPECT_EQ(direct().CloseCalls(), closes_before + 1);
    EXPECT_EQ(direct().state(), socket_state::kClosed);
  }
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

TEST_F(ConfigTransportTest, DirectFailureAsksForARetryAndKeepsTheConnection) {
  OpenConnectedDirect();

  direct().FailNext("getData");
  direct().DeliverStream(Message("IMIN", 90));
  direct().FailNext("getData");
  direct().DeliverStream(Message("IMIN", 10));  // a short piece whose read fails
  on_add = [](const RecordBuffer&) { throw std::runtime_error("no room"); };
  direct().DeliverStream(Message("IMIN", 90));

  ASSERT_EQ(fake.dialogs.messages.size(), 3u);
  for (const auto& message : fake.dialogs.messages) {
    EXPECT_EQ(message.text, "Retry, please");
    EXPECT_EQ(message.title, "Lanthorn Configurator");
    EXPECT_EQ(message.buttons, MessageButtons::kOk);
  }
  EXPECT_EQ(direct().CloseCalls(), 0);
  EXPECT_EQ(direct().state(), socket_state::kConnected);
}

TEST_F(ConfigTransportTest, DirectErrorClosesTheConnection) {
  OpenConnectedDirect();
  direct().RaiseError(socket_error::kConnectionReset, "Connection reset");
  EXPECT_EQ(direct().CloseCalls(), 1);
  EXPECT_EQ(direct().state(), socket_state::kClosed);
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

TEST_F(ConfigTransportTest, OpenDirectReadsTheRelayHostEachTime) {
  EXPECT_NO_THROW(transport.CloseDirect());  // never opened
  EXPECT_EQ(direct().state(), socket_state::kClosed);

  transport.OpenDirect();
  EXPECT_EQ(direct().remoteHost(), "127.0.0.1");
  EXPECT_EQ(direct().remotePort(), 1461);
  EXPECT_EQ(direct().state(), socket_state::kConnecting);
  transport.CloseDirect();
  EXPECT_EQ(direct().state(), socket_state::kClosed);

  fake.settings.SaveSetting("ZANTE", "startup", "DirectRelayHost", "10.77.0.9");
  transport.OpenDirect();
  EXPECT_EQ(direct().remoteHost(), "10.77.0.9");
  EXPECT_EQ(direct().remotePort(), 1461);
  EXPECT_EQ(direct().ConnectCalls(), 2);
}

TEST_F(ConfigTransportTest, BroadcastSetsTheRemoteEveryTime) {
  channel.Bind();
  const Bytes find = {'F', 'I', 'N', 'D'};
  const Bytes sett = Message("SETT", 90);

  udp().setRemoteHost("10.77.0.5");
  udp().setRemotePort(9999);
  channel.Send(find);
  udp().setRemoteHost("127.0.0.2");
  udp().setRemotePort(80);
  channel.Send(sett);

  ASSERT_EQ(udp().sent().size(), 2u);
  EXPECT_EQ(udp().sent()[0].remoteHost, "255.255.255.255");
  EXPECT_EQ(udp().sent()[0].remotePort, 1460);
  EXPECT_EQ(udp().sent()[0].data, find);
  EXPECT_EQ(udp().sent()[1].remoteHost, "255.255.255.255");
  EXPECT_EQ(udp().sent()[1].remotePort, 1460);
  EXPECT_EQ(udp().sent()[1].data, sett);

  udp().FailNext("sendData", socket_error::kNetworkUnreachable);
  EXPECT_THROW(channel.Send(find), SocketError);
}

TEST_F(ConfigTransportTest, WithSeveralNetworksEachInterfaceSendsTheMessageOnce) {
  using testing::Lan;
  using testing::Loopback;
  InterfaceAddress down = Lan("eth2", 4, "10.79.0.1/24");
  down.up = false;
  fake.interfaces.interfaces = {Loopback(), Lan("lan0", 2, "10.77.0.1/24"),
                                Lan("lan1", 3, "10.78.0.1/24"), down};
  channel.Bind();
  const Bytes sett = Message("SETT", 90);

  channel.Send(sett);

  ASSERT_EQ(udp().sent().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(udp().sent()[i].remoteHost, "255.255.255.255");
    EXPECT_EQ(udp().sent()[i].remotePort, 1460);
    EXPECT_EQ(udp().sent()[i].data, sett);
  }
  EXPECT_EQ(udp().sent()[0].interface_index, 2);
  EXPECT_EQ(udp().sent()[1].interface_index, 3);

  // One network that cannot send does not keep the message from the other.
  udp().FailNext("sendData", socket_error::kNetworkUnreachable);
  EXPECT_NO_THROW(channel.Send(sett));
  ASSERT_EQ(udp().sent().size(), 3u);
  EXPECT_EQ(udp().sent()[2].interface_index, 3);

  // Not one sent: the sender hears of it.
  udp().FailNext("sendData", socket_error::kNetworkUnreachable);
  udp().FailNext("sendData", socket_error::kNetworkUnreachable);
  try {
    channel.Send(sett);
    ADD_FAILURE() << "a broadcast that went nowhere succeeded";
  } catch (const SocketError& error) {
    EXPECT_EQ(error.number(), socket_error::kNetworkUnreachable);
  }
}

TEST_F(ConfigTransportTest, WithOneNetworkOrNoneTheSystemRoutesTheOneBroadcast) {
  using testing::Lan;
  using testing::Loopback;
  channel.Bind();
  InterfaceAddress tunnel = Lan("tun0", 7, "10.8.0.2/24");
  tunnel.can_broadcast = false;
  const std::vector<std::vector<InterfaceAddress>> pcs = {
      {Loopback(), Lan("eth0", 2, "192.168.1.7/24")},
      {Loopback(), Lan("eth0", 2, "192.168.1.7/24"), tunnel},
      {Loopback()},
      {},
  };
  for (const auto& pc : pcs) {
    fake.interfaces.interfaces = pc;
    const std::size_t before = udp().sent().size();
    channel.Send({'F', 'I', 'N', 'D'});
    ASSERT_EQ(udp().sent().size(), before + 1);
    EXPECT_EQ(udp().sent().back().remoteHost, "255.255.255.255");
    EXPECT_EQ(udp().sent().back().interface_index, 0);
  }
}

}  // namespace
}  // namespace lanthorn
