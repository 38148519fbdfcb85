#include "config/config_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "fake_window_services.h"

namespace lanthorn {
namespace {

using testing::FakePlatform;
using testing::FakeSocket;
using testing::RecordingAnswers;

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

// What BoardAdd and BoardUpdate must get: message bytes 4..85, then zeros.
RecordBuffer ExpectedBuffer(const Bytes& message) {
  RecordBuffer buffer{};
  for (std::size_t i = 0; i < 82; ++i) buffer[i] = message.at(i + 4);
  return buffer;
}

class ConfigTransportTest : public ::testing::Test {
 protected:
  FakeSocket& udp() { return fake.sockets.socket(kUdpName); }
  FakeSocket& direct() { return fake.sockets.socket(kDirectName); }
  void OpenConnectedDirect() {
    transport.OpenDirect();
    direct().completeConnect();
  }

  FakePlatform fake;
  BoardState state;
  RecordingAnswers answers;
  std::vector<RecordBuffer>& added = answers.added;
  std::vector<RecordBuffer>& updated = answers.updated;
  ConfigChannel channel{fake.sockets, fake.interfaces};
  ConfigTransport transport{fake.platform, state, channel, answers};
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

TEST_F(ConfigTransportTest, UdpAnswersReachTheirHandlerOnlyInTheirState) {
  transport.Bind();  // datagrams reach a bound socket only
  for (const DatagramCase& datagram : DatagramCases()) {
    // Read independently of the transport's own constants.
    const bool parsed = datagram.bytes.size() >= 86;
    const bool imin = parsed && HasTag(datagram.bytes, "IMIN");
    const bool setc = parsed && HasTag(datagram.bytes, "SETC");
    for (std::int32_t operation_state = 0; operation_state <= 5; ++operation_state) {
      SCOPED_TRACE(datagram.name + ", OperationState " + std::to_string(operation_state));
      added.clear();
      updated.clear();
      state.OperationState = operation_state;

      udp().deliverDatagram(datagram.bytes);

      const std::vector<RecordBuffer> none;
      const auto expected = [&](bool accepted) {
        return accepted ? std::vector<RecordBuffer>{ExpectedBuffer(datagram.bytes)} : none;
      };
      EXPECT_EQ(added, expected(imin && operation_state == 1));
      EXPECT_EQ(updated, expected(setc && operation_state == 2));
    }
  }
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

TEST_F(ConfigTransportTest, UdpFailuresLoseOnlyTheirDatagram) {
  transport.Bind();  // datagrams reach a bound socket only
  state.OperationState = operation_state::kSearching;
  const Bytes answer = Message("IMIN", 90);

  udp().failNext("getData");
  EXPECT_NO_THROW(udp().deliverDatagram(answer));
  EXPECT_TRUE(added.empty());

  udp().failNext("getData");
  EXPECT_NO_THROW(udp().deliverDatagram(Message("IMIN", 40)));

  answers.onAdd = [](const RecordBuffer&) { throw std::runtime_error("board table full"); };
  EXPECT_NO_THROW(udp().deliverDatagram(answer));
  EXPECT_NO_THROW(udp().deliverDatagram(answer));

  EXPECT_EQ(added, (std::vector<RecordBuffer>{ExpectedBuffer(answer), ExpectedBuffer(answer)}));
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

TEST_F(ConfigTransportTest, DirectRecordInPiecesIsLostAndTheConnectionStaysOpen) {
  state.OperationState = operation_state::kSearching;
  OpenConnectedDirect();
  const Bytes answer = Message("IMIN", 90);

  direct().deliverStream(Bytes(answer.begin(), answer.begin() + 50));
  direct().deliverStream(Bytes(answer.begin() + 50, answer.end()));

  EXPECT_TRUE(added.empty());
  EXPECT_EQ(direct().closeCalls(), 0);
  EXPECT_EQ(direct().state(), socket_state::kConnected);
  EXPECT_EQ(direct().bytesReceived(), 0);
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

TEST_F(ConfigTransportTest, DirectWholeRecordIsParsedAndClosesTheConnection) {
  const struct {
    const char* name;
    Bytes bytes;
    std::int32_t operation_state;
    bool add;
    bool update;
  } cases[] = {
      {"IMIN while searching", Message("IMIN", 90), 1, true, false},
      {"SETC while saving", Message("SETC", 86), 2, false, true},
      {"IMIN while idle", Message("IMIN", 90), 0, false, false},
      {"SETC while searching", Message("SETC", 90), 1, false, false},
      {"unknown tag", Message("XXXX", 90), 1, false, false},
      {"more than one read", Message("IMIN", 150), 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    added.clear();
    updated.clear();
    state.OperationState = c.operation_state;
    OpenConnectedDirect();
    const int closes_before = direct().closeCalls();

    direct().deliverStream(c.bytes);

    const std::vector<RecordBuffer> one{ExpectedBuffer(c.bytes)};
    EXPECT_EQ(added, c.add ? one : std::vector<RecordBuffer>{});
    EXPECT_EQ(updated, c.update ? one : std::vector<RecordBuffer>{});
    EXPECT_EQ(direct().closeCalls(), closes_before + 1);
    EXPECT_EQ(direct().state(), socket_state::kClosed);
  }
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

TEST_F(ConfigTransportTest, DirectFailureAsksForARetryAndKeepsTheConnection) {
  state.OperationState = operation_state::kSearching;
  OpenConnectedDirect();

  direct().failNext("getData");
  direct().deliverStream(Message("IMIN", 90));
  direct().failNext("getData");
  direct().deliverStream(Message("IMIN", 10));  // a short piece whose read fails
  answers.onAdd = [](const RecordBuffer&) { throw std::runtime_error("no room"); };
  direct().deliverStream(Message("IMIN", 90));

  ASSERT_EQ(fake.dialogs.messages.size(), 3u);
  for (const auto& message : fake.dialogs.messages) {
    EXPECT_EQ(message.text, "Retry, please");
    EXPECT_EQ(message.title, "Lanthorn Configurator");
    EXPECT_EQ(message.buttons, MessageButtons::Ok);
  }
  EXPECT_EQ(direct().closeCalls(), 0);
  EXPECT_EQ(direct().state(), socket_state::kConnected);
}

TEST_F(ConfigTransportTest, DirectErrorClosesTheConnection) {
  OpenConnectedDirect();
  direct().raiseError(socket_error::kConnectionReset, "Connection reset");
  EXPECT_EQ(direct().closeCalls(), 1);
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

  fake.settings.saveSetting("ZANTE", "startup", "DirectRelayHost", "10.77.0.9");
  transport.OpenDirect();
  EXPECT_EQ(direct().remoteHost(), "10.77.0.9");
  EXPECT_EQ(direct().remotePort(), 1461);
  EXPECT_EQ(direct().connectCalls(), 2);
}

TEST(ConfigTransportBindTest, BindSetsUpTheBroadcastSocketAndFailuresPropagate) {
  FakePlatform fake;
  BoardState state;
  RecordingAnswers answers;
  {
    ConfigChannel channel{fake.sockets, fake.interfaces};
    ConfigTransport transport{fake.platform, state, channel, answers};
    transport.Bind();
    FakeSocket& udp = fake.sockets.socket(kUdpName);
    EXPECT_EQ(udp.protocol(), SocketProtocol::Udp);
    EXPECT_EQ(udp.localPort(), 5001);
    EXPECT_EQ(udp.remoteHost(), "255.255.255.255");
    EXPECT_EQ(udp.remotePort(), 1460);
    EXPECT_EQ(udp.state(), socket_state::kOpen);
    EXPECT_EQ(fake.sockets.socket(kDirectName).protocol(), SocketProtocol::Tcp);
  }
  fake.sockets.holdPort(kUdpName);
  ConfigChannel channel{fake.sockets, fake.interfaces};
  ConfigTransport transport{fake.platform, state, channel, answers};
  try {
    transport.Bind();
    ADD_FAILURE() << "bind on a held port succeeded";
  } catch (const SocketError& error) {
    EXPECT_EQ(error.number(), socket_error::kAddressInUse);
  }
}

TEST_F(ConfigTransportTest, BroadcastSetsTheRemoteEveryTime) {
  transport.Bind();
  const Bytes find = {'F', 'I', 'N', 'D'};
  const Bytes sett = Message("SETT", 90);

  udp().setRemoteHost("10.77.0.5");
  udp().setRemotePort(9999);
  transport.Broadcast(find);
  udp().setRemoteHost("127.0.0.2");
  udp().setRemotePort(80);
  transport.Broadcast(sett);

  ASSERT_EQ(udp().sent().size(), 2u);
  EXPECT_EQ(udp().sent()[0].remoteHost, "255.255.255.255");
  EXPECT_EQ(udp().sent()[0].remotePort, 1460);
  EXPECT_EQ(udp().sent()[0].data, find);
  EXPECT_EQ(udp().sent()[1].remoteHost, "255.255.255.255");
  EXPECT_EQ(udp().sent()[1].remotePort, 1460);
  EXPECT_EQ(udp().sent()[1].data, sett);

  udp().failNext("sendData", socket_error::kNetworkUnreachable);
  EXPECT_THROW(transport.Broadcast(find), SocketError);
}

TEST_F(ConfigTransportTest, WithSeveralNetworksEachInterfaceSendsTheMessageOnce) {
  using testing::Lan;
  using testing::Loopback;
  InterfaceAddress down = Lan("eth2", 4, "10.79.0.1/24");
  down.up = false;
  fake.interfaces.interfaces = {Loopback(), Lan("lan0", 2, "10.77.0.1/24"),
                                Lan("lan1", 3, "10.78.0.1/24"), down};
  transport.Bind();
  const Bytes sett = Message("SETT", 90);

  transport.Broadcast(sett);

  ASSERT_EQ(udp().sent().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(udp().sent()[i].remoteHost, "255.255.255.255");
    EXPECT_EQ(udp().sent()[i].remotePort, 1460);
    EXPECT_EQ(udp().sent()[i].data, sett);
  }
  EXPECT_EQ(udp().sent()[0].interfaceIndex, 2);
  EXPECT_EQ(udp().sent()[1].interfaceIndex, 3);

  // One network that cannot send does not keep the message from the other.
  udp().failNext("sendData", socket_error::kNetworkUnreachable);
  EXPECT_NO_THROW(transport.Broadcast(sett));
  ASSERT_EQ(udp().sent().size(), 3u);
  EXPECT_EQ(udp().sent()[2].interfaceIndex, 3);

  // Not one sent: the sender hears of it.
  udp().failNext("sendData", socket_error::kNetworkUnreachable);
  udp().failNext("sendData", socket_error::kNetworkUnreachable);
  try {
    transport.Broadcast(sett);
    ADD_FAILURE() << "a broadcast that went nowhere succeeded";
  } catch (const SocketError& error) {
    EXPECT_EQ(error.number(), socket_error::kNetworkUnreachable);
  }
}

TEST_F(ConfigTransportTest, WithOneNetworkOrNoneTheSystemRoutesTheOneBroadcast) {
  using testing::Lan;
  using testing::Loopback;
  transport.Bind();
  InterfaceAddress tunnel = Lan("tun0", 7, "10.8.0.2/24");
  tunnel.canBroadcast = false;
  const std::vector<std::vector<InterfaceAddress>> pcs = {
      {Loopback(), Lan("eth0", 2, "192.168.1.7/24")},
      {Loopback(), Lan("eth0", 2, "192.168.1.7/24"), tunnel},
      {Loopback()},
      {},
  };
  for (const auto& pc : pcs) {
    fake.interfaces.interfaces = pc;
    const std::size_t before = udp().sent().size();
    transport.Broadcast({'F', 'I', 'N', 'D'});
    ASSERT_EQ(udp().sent().size(), before + 1);
    EXPECT_EQ(udp().sent().back().remoteHost, "255.255.255.255");
    EXPECT_EQ(udp().sent().back().interfaceIndex, 0);
  }
}

}  // namespace
}  // namespace lanthorn
