#include "engine/serial_relay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"

namespace lanthorn::testing {
namespace {

// Every event as a line; nothing may follow "cancelled".
class RelayLog : public SerialPortEvents, public RelayConnectionEvents {
 public:
  void RelayPortLost(const SerialPortError&) override { add("port lost"); }
  void RelayClientConnected(const std::string& peer) override { add("client " + peer); }
  void RelayConnected() override { add("connected"); }
  void RelayClientGone() override { add("client gone"); }
  void RelaySocketFailed(int, const std::string&) override { add("failed"); }
  void RelayCancelled() override { add("cancelled"); }
  std::vector<std::string> lines;

 private:
  void add(std::string line) {
    if (!lines.empty() && lines.back() == "cancelled") {
      ADD_FAILURE() << line << " after the cancel";
    }
    lines.push_back(std::move(line));
  }
};

Bytes EveryByteValue() {
  Bytes bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<std::uint8_t>(b));
  return bytes;
}

Bytes Joined(const std::vector<SentData>& pieces) {
  Bytes all;
  for (const SentData& piece : pieces) all.insert(all.end(), piece.data.begin(), piece.data.end());
  return all;
}

class SerialRelayTest : public ::testing::Test {
 protected:
  SerialRelayTest() {
    device = &fake.serial_ports.AddDevice("/dev/pts/3");
    device->has_modem_lines = false;
  }
  FakeSocket& listener() { return fake.sockets.socket("Winsock3"); }
  FakeSocket& client() { return fake.sockets.socket("Winsock3_client"); }

  FakePlatform fake;
  FakeSerialDevice* device = nullptr;
  RelayLog log;
  SerialRelay relay{fake.serial_ports, fake.sockets, log, log};
};

TEST_F(SerialRelayTest, ListeningOnServesOneClientAndClosesASecondAtOnce) {
  relay.OpenPort("/dev/pts/3");
  relay.Listen(8080, RelayListening::kAlways);
  ASSERT_TRUE(listener().RequestConnection(1, "10.77.0.2"));
  EXPECT_EQ(client().AcceptedRequest(), 1);
  EXPECT_TRUE(relay.ClientConnected());
  // Still listening; the next client is turned away and the first keeps its connection.
  EXPECT_EQ(fake.sockets.ListenerOn(8080), &listener());
  ASSERT_TRUE(listener().RequestConnection(2, "10.77.0.3"));
  EXPECT_EQ(client().AcceptedRequest(), 1);
  EXPECT_EQ(listener().state(), socket_state::kListening);

  const Bytes data = EveryByteValue();
  ASSERT_TRUE(client().DeliverStream(data));
  EXPECT_EQ(device->written, data);
  fake.serial_ports.send("/dev/pts/3", data);
  EXPECT_EQ(Joined(client().sent()), data);

  // Once it leaves, the next is served.
  ASSERT_TRUE(client().PeerClose());
  EXPECT_EQ(client().state(), socket_state::kClosed);
  EXPECT_FALSE(relay.ClientConnected());
  ASSERT_TRUE(listener().RequestConnection(3, "10.77.0.3"));
  EXPECT_EQ(client().AcceptedRequest(), 3);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"client 10.77.0.2", "client gone", "client 10.77.0.3"}));
}

TEST_F(SerialRelayTest, ListeningUntilAClientHandsTheListenerOver) {
  relay.Listen(8080);
  ASSERT_TRUE(listener().RequestConnection(1, "10.77.0.2"));
  EXPECT_EQ(listener().AcceptedRequest(), 1);
  EXPECT_EQ(relay.RelayState(), socket_state::kConnected);
  EXPECT_EQ(fake.sockets.ListenerOn(8080), nullptr);  // a second client finds nobody
  ASSERT_TRUE(listener().PeerClose());
  // The socket waits in its closing state for its owner to listen again.
  EXPECT_EQ(relay.RelayState(), socket_state::kPeerClosing);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"client 10.77.0.2", "client gone"}));
}

TEST_F(SerialRelayTest, WhatFindsNoOtherSideIsDropped) {
  relay.Listen(8080, RelayListening::kAlways);
  fake.serial_ports.send("/dev/pts/3", {1, 2, 3});  // port closed: nothing anywhere
  relay.OpenPort("/dev/pts/3");
  fake.serial_ports.send("/dev/pts/3", {4, 5});  // no client
  ASSERT_TRUE(listener().RequestConnection(1));
  relay.ClosePort();
  ASSERT_TRUE(client().DeliverStream({6, 7}));  // port closed
  EXPECT_TRUE(client().sent().empty());
  EXPECT_TRUE(device->written.empty());

  // A probe holds the port without relaying through it.
  relay.SetProbeDevice("/dev/pts/3");
  relay.OpenProbe();
  EXPECT_TRUE(relay.PortHeld());
  EXPECT_FALSE(relay.PortOpen());
  ASSERT_TRUE(client().DeliverStream({8}));
  fake.serial_ports.send("/dev/pts/3", {9});
  EXPECT_TRUE(device->written.empty());
  // Unplugging erases the device, so it is looked at before.
  fake.serial_ports.unplug("/dev/pts/3");  // the probe's loss, not the bridge's
  EXPECT_TRUE(client().sent().empty());
  EXPECT_EQ(log.lines, std::vector<std::string>{"client 10.77.0.2"});
}

TEST_F(SerialRelayTest, OpenSetsTheBridgeLineAndALostDeviceIsReported) {
  relay.OpenPort("/dev/pts/3");
  EXPECT_TRUE(relay.PortOpen());
  EXPECT_EQ(device->line_settings, (LineSettings{19200, 'N', 8, 2}));
  FakeSerialPort* port = fake.serial_ports.OpenPort("/dev/pts/3");
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->ReceiveThreshold(), 1);
  EXPECT_EQ(port->ReceiveBufferSize(), kRelayReceiveBufferBytes);
  fake.serial_ports.unplug("/dev/pts/3");
  EXPECT_FALSE(relay.PortOpen());
  EXPECT_EQ(log.lines, std::vector<std::string>{"port lost"});
  EXPECT_THROW(relay.OpenPort("/dev/pts/3"), SerialPortError);
}

TEST_F(SerialRelayTest, AnotherLineAndLargerPiecesWhenAsked) {
  relay.OpenPort("/dev/pts/3", {"115200,N,8,1", 64 * 1024});
  EXPECT_EQ(device->line_settings, (LineSettings{115200, 'N', 8, 2}));
  FakeSerialPort* port = fake.serial_ports.OpenPort("/dev/pts/3");
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->ReceiveBufferSize(), 64 * 1024);
  relay.Listen(8080, RelayListening::kAlways);
  ASSERT_TRUE(listener().RequestConnection(1, "10.77.0.2"));
  Bytes data;
  for (int i = 0; i < 400; ++i) data.insert(data.end(), 250, static_cast<std::uint8_t>(i));
  fake.serial_ports.send("/dev/pts/3", data);
  std::vector<std::size_t> pieces;
  for (const SentData& piece : client().sent()) pieces.push_back(piece.data.size());
  EXPECT_EQ(pieces, (std::vector<std::size_t>{65536, 100000 - 65536}));
  EXPECT_EQ(Joined(client().sent()), data);
}

TEST_F(SerialRelayTest, AClientFasterThanTheDeviceWaitsInItsSocketUntilThePortHasSent) {
  relay.OpenPort("/dev/pts/3");
  relay.Listen(8080, RelayListening::kAlways);
  ASSERT_TRUE(listener().RequestConnection(1));
  device->stalled = true;
  Bytes first(kRelaySendBacklogBytes, 0x11);
  first.push_back(0x12);
  ASSERT_TRUE(client().DeliverStream(first));
  // The port holds a full backlog: what comes next stays in the socket.
  ASSERT_TRUE(client().DeliverStream({0x21, 0x22}));
  ASSERT_TRUE(client().DeliverStream({0x23}));
  EXPECT_EQ(client().bytesReceived(), 3);
  EXPECT_TRUE(device->written.empty());

  fake.serial_ports.resume("/dev/pts/3");
  Bytes all = first;
  all.insert(all.end(), {0x21, 0x22, 0x23});
  EXPECT_EQ(device->written, all);
  EXPECT_EQ(client().bytesReceived(), 0);
  // Below the backlog, bytes go straight on again.
  ASSERT_TRUE(client().DeliverStream({0x31}));
  all.push_back(0x31);
  EXPECT_EQ(device->written, all);
}

TEST_F(SerialRelayTest, CancelClosesPortAndSocketsAndNothingFollows) {
  for (RelayListening how : {RelayListening::kAlways, RelayListening::kUntilClient}) {
    SCOPED_TRACE(how == RelayListening::kAlways ? "always" : "until a client");
    log.lines.clear();
    relay.OpenPort("/dev/pts/3");
    relay.Listen(8080, how);
    FakeSocket& taker = how == RelayListening::kAlways ? client() : listener();
    ASSERT_TRUE(listener().RequestConnection(1));
    relay.Cancel();
    EXPECT_EQ(log.lines.back(), "cancelled");
    EXPECT_FALSE(relay.PortHeld());
    EXPECT_EQ(fake.serial_ports.OpenPort("/dev/pts/3"), nullptr);
    EXPECT_EQ(listener().state(), socket_state::kClosed);
    EXPECT_EQ(taker.state(), socket_state::kClosed);
    EXPECT_EQ(fake.sockets.ListenerOn(8080), nullptr);
    // The far ends find nobody.
    EXPECT_FALSE(taker.DeliverStream({1}));
    EXPECT_FALSE(taker.PeerClose());
    fake.serial_ports.send("/dev/pts/3", {2});
    EXPECT_TRUE(device->written.empty());
  }
}

TEST_F(SerialRelayTest, TwoRelaysRunAtOnce) {
  fake.serial_ports.AddDevice("/dev/pts/4").has_modem_lines = false;
  RelayLog other_log;
  SerialRelay other(fake.serial_ports, fake.sockets, other_log, other_log, "Other");
  relay.OpenPort("/dev/pts/3");
  other.OpenPort("/dev/pts/4");
  relay.Listen(8080, RelayListening::kAlways);
  other.Listen(8081, RelayListening::kAlways);
  ASSERT_TRUE(listener().RequestConnection(1));
  ASSERT_TRUE(fake.sockets.socket("Other").RequestConnection(2));
  ASSERT_TRUE(fake.sockets.socket("Other_client").DeliverStream({4, 4}));
  ASSERT_TRUE(client().DeliverStream({3}));
  EXPECT_EQ(device->written, Bytes{3});
  EXPECT_EQ(fake.serial_ports.device("/dev/pts/4").written, (Bytes{4, 4}));
}

}  // namespace
}  // namespace lanthorn::testing
