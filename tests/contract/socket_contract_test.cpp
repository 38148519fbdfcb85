// What the logic relies on from a socket, held against every implementation: the fake
// that the unit tests use and the Qt socket on real loopback connections.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_socket.h"
#include "qt_test_support.h"
#include "socket_driver.h"

namespace lanthorn::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using DriverMaker = std::unique_ptr<SocketDriver> (*)();

class SocketContract : public ::testing::TestWithParam<DriverMaker> {
 protected:
  std::unique_ptr<Socket> TcpTo(int port) {
    auto socket = driver->create(SocketProtocol::kTcp);
    socket->setRemoteHost("127.0.0.1");
    socket->setRemotePort(port);
    return socket;
  }

  // Connects `socket` to the accepting peer with its events logged; the peer, or nothing
  // when the connection was not made.
  std::unique_ptr<TcpPeer> ConnectLogged(Socket& socket, EventLog& log) {
    socket.SetHandlers(LogInto(log));
    socket.connect();
    if (!driver->RunUntil([&] { return log.has("connect"); })) return nullptr;
    return driver->AcceptedPeer();
  }

  std::unique_ptr<SocketDriver> driver = GetParam()();
};

TEST_P(SocketContract, ConnectReturnsAtOnce_ThenConnectsAndCarriesBytesBothWays) {
  auto socket = TcpTo(driver->AcceptingPort());
  EventLog log;
  socket->SetHandlers(LogInto(log));
  socket->connect();
  EXPECT_EQ(socket->state(), socket_state::kConnecting);
  EXPECT_THAT(log.events, IsEmpty());  // events come after the call

  ASSERT_TRUE(driver->RunUntil([&] { return log.has("connect"); }));
  EXPECT_EQ(socket->state(), socket_state::kConnected);
  EXPECT_EQ(socket->remoteHostIP(), "127.0.0.1");
  auto peer = driver->AcceptedPeer();
  ASSERT_TRUE(peer);

  socket->sendData(BytesOf("hello"));
  ASSERT_TRUE(driver->RunUntil([&] { return peer->received() == BytesOf("hello"); }));

  std::vector<std::string> reads;
  SocketHandlers handlers = LogInto(log);
  handlers.data_arrival = [&](long bytes) {
    log.events.push_back("data " + std::to_string(bytes));
    const Bytes first = socket->getData(1);
    reads.push_back(std::string(first.begin(), first.end()) + "|" +
                    std::to_string(socket->bytesReceived()));
    const Bytes rest = socket->getData(100);
    reads.push_back(std::string(rest.begin(), rest.end()));
  };
  socket->SetHandlers(handlers);
  peer->send(BytesOf("ok"));
  ASSERT_TRUE(driver->RunUntil([&] { return reads.size() == 2; }));
  EXPECT_THAT(reads, ElementsAre("o|1", "k"));
  EXPECT_THAT(log.events, ElementsAre("connect", "data 2"));
}

TEST_P(SocketContract, CallsThatDoNotFitTheStateOrProtocolFail) {
  auto connecting = TcpTo(driver->AcceptingPort());
  connecting->connect();
  auto closed_tcp = driver->create(SocketProtocol::kTcp);
  auto udp = driver->create(SocketProtocol::kUdp);
  auto listening = driver->create(SocketProtocol::kTcp);
  listening->setLocalPort(0);
  listening->listen();
  auto no_host = driver->create(SocketProtocol::kTcp);
  no_host->setRemotePort(80);

  const struct {
    const char* name;
    std::function<void()> call;
    int number;
  } cases[] = {
      {"connect while connecting", [&] { connecting->connect(); }, socket_error::kInvalidOperation},
      {"send while connecting", [&] { connecting->sendData(BytesOf("x")); },
       socket_error::kInvalidOperation},
      {"send while closed", [&] { closed_tcp->sendData(BytesOf("x")); },
       socket_error::kInvalidOperation},
      {"listen while listening", [&] { listening->listen(); }, socket_error::kInvalidOperation},
      {"accept into a listening socket", [&] { listening->accept(1); },
       socket_error::kInvalidOperation},
      {"accept a request never made", [&] { closed_tcp->accept(4242); },
       socket_error::kInvalidOperation},
      {"bind a TCP socket", [&] { closed_tcp->bind(); }, socket_error::kInvalidOperation},
      {"connect a UDP socket", [&] { udp->connect(); }, socket_error::kInvalidOperation},
      {"listen on a UDP socket", [&] { udp->listen(); }, socket_error::kInvalidOperation},
      {"change the protocol while listening", [&] { listening->setProtocol(SocketProtocol::kUdp); },
       socket_error::kInvalidOperation},
      {"connect without a remote port", [&] { closed_tcp->connect(); },
       socket_error::kAddressNotAvailable},
      {"connect without a remote host", [&] { no_host->connect(); }, socket_error::kHostNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorNumberOf(c.call), c.number) << c.name;
  EXPECT_EQ(connecting->state(), socket_state::kConnecting);
  EXPECT_EQ(closed_tcp->state(), socket_state::kClosed);
  EXPECT_EQ(listening->state(), socket_state::kListening);
  EXPECT_EQ(udp->state(), socket_state::kClosed);

  ASSERT_TRUE(driver->RunUntil([&] { return connecting->state() == socket_state::kConnected; }));
  EXPECT_EQ(ErrorNumberOf([&] { connecting->connect(); }), socket_error::kInvalidOperation);

  // Close gives 0 from any state and is harmless when already closed.
  for (Socket* socket : {connecting.get(), closed_tcp.get(), udp.get(), listening.get()}) {
    socket->close();
    socket->close();
    EXPECT_EQ(socket->state(), socket_state::kClosed);
  }
}

TEST_P(SocketContract, RefusedConnectRaisesError_AndTheSocketCanConnectAgain) {
  auto socket = TcpTo(driver->RefusingPort());
  EventLog log;
  socket->SetHandlers(LogInto(log));
  socket->connect();
  ASSERT_TRUE(driver->RunUntil([&] { return !log.events.empty(); }));
  EXPECT_THAT(log.events, ElementsAre("error " + std::to_string(socket_error::kConnectionRefused)));
  EXPECT_EQ(socket->state(), socket_state::kError);
  EXPECT_EQ(ErrorNumberOf([&] { socket->connect(); }), socket_error::kInvalidOperation);

  socket->close();
  socket->setRemotePort(driver->AcceptingPort());
  socket->connect();
  ASSERT_TRUE(driver->RunUntil([&] { return log.has("connect"); }));
  EXPECT_EQ(socket->state(), socket_state::kConnected);
}

TEST_P(SocketContract, CloseDuringConnectRaisesNothingAfterwards) {
  EventLog log;
  auto accepted = TcpTo(driver->AcceptingPort());
  auto refused = TcpTo(driver->RefusingPort());
  for (Socket* socket : {accepted.get(), refused.get()}) {
    socket->SetHandlers(LogInto(log));
    socket->connect();
    socket->close();
    EXPECT_EQ(socket->state(), socket_state::kClosed);
  }
  driver->RunAWhile();
  EXPECT_THAT(log.events, IsEmpty());
  EXPECT_EQ(accepted->state(), socket_state::kClosed);
  EXPECT_EQ(refused->state(), socket_state::kClosed);
}

TEST_P(SocketContract, BindingOrListeningOnAHeldPortFailsWithAddressInUse) {
  auto own_listener = driver->create(SocketProtocol::kTcp);
  own_listener->setLocalPort(0);
  own_listener->listen();
  auto own_bound = driver->create(SocketProtocol::kUdp);
  own_bound->setLocalPort(0);
  own_bound->bind();
  EXPECT_NE(own_listener->localPort(), 0);
  EXPECT_NE(own_bound->localPort(), 0);

  for (const SocketProtocol protocol : {SocketProtocol::kTcp, SocketProtocol::kUdp}) {
    const bool tcp = protocol == SocketProtocol::kTcp;
    const int held_by_us = tcp ? own_listener->localPort() : own_bound->localPort();
    for (const int port : {driver->PortHeldElsewhere(protocol), held_by_us}) {
      auto socket = driver->create(protocol);
      socket->setLocalPort(port);
      EXPECT_EQ(ErrorNumberOf([&] { tcp ? socket->listen() : socket->bind(); }),
                socket_error::kAddressInUse)
          << (tcp ? "listen on " : "bind to ") << port;
      EXPECT_EQ(socket->state(), socket_state::kClosed);
    }
  }
  // Closing frees the port for the next socket.
  const int port = own_listener->localPort();
  own_listener->close();
  auto next = driver->create(SocketProtocol::kTcp);
  next->setLocalPort(port);
  next->listen();
  EXPECT_EQ(next->state(), socket_state::kListening);
}

TEST_P(SocketContract, ListenAcceptExchange_ThenThePeerHangsUp) {
  auto listener = driver->create(SocketProtocol::kTcp);
  auto server = driver->create(SocketProtocol::kTcp);
  EventLog listener_log, server_log;
  SocketHandlers listener_handlers = LogInto(listener_log);
  listener_handlers.connection_request = [&](long request_id) {
    listener_log.events.push_back("request");
    server->accept(request_id);
    EXPECT_EQ(server->state(), socket_state::kConnected);
  };
  listener->SetHandlers(listener_handlers);
  Bytes server_read;
  SocketHandlers server_handlers = LogInto(server_log);
  server_handlers.data_arrival = [&](long bytes) {
    server_log.events.push_back("data " + std::to_string(bytes));
    const Bytes data = server->getData(bytes);
    server_read.insert(server_read.end(), data.begin(), data.end());
  };
  server->SetHandlers(server_handlers);
  listener->setLocalPort(0);
  listener->listen();
  EXPECT_EQ(listener->state(), socket_state::kListening);

  auto client = driver->ConnectTo(listener->localPort());
  ASSERT_TRUE(driver->RunUntil([&] { return listener_log.has("request"); }));
  EXPECT_EQ(listener->state(), socket_state::kListening);
  EXPECT_EQ(server->remoteHostIP(), "127.0.0.1");

  client->send(Bytes{'a', 0, 'b'});
  ASSERT_TRUE(driver->RunUntil([&] { return server_read.size() == 3; }));
  EXPECT_EQ(server_read, (Bytes{'a', 0, 'b'}));
  server->sendData(BytesOf("back"));
  ASSERT_TRUE(driver->RunUntil([&] { return client->received() == BytesOf("back"); }));

  client->HangUp();
  ASSERT_TRUE(driver->RunUntil([&] { return server_log.has("close"); }));
  EXPECT_EQ(server->state(), socket_state::kPeerClosing);
  EXPECT_EQ(ErrorNumberOf([&] { server->sendData(BytesOf("late")); }),
            socket_error::kInvalidOperation);
  server->close();
  EXPECT_EQ(server->state(), socket_state::kClosed);
  EXPECT_THAT(server_log.events, ElementsAre("data 3", "close"));
  EXPECT_THAT(listener_log.events, ElementsAre("request"));
}

TEST_P(SocketContract, ARequestNotAcceptedDuringItsEventIsGone) {
  auto listener = driver->create(SocketProtocol::kTcp);
  long request = 0;
  SocketHandlers handlers;
  handlers.connection_request = [&](long request_id) { request = request_id; };
  listener->SetHandlers(handlers);
  listener->setLocalPort(0);
  listener->listen();
  auto client = driver->ConnectTo(listener->localPort());
  ASSERT_TRUE(driver->RunUntil([&] { return request != 0; }));
  auto late = driver->create(SocketProtocol::kTcp);
  EXPECT_EQ(ErrorNumberOf([&] { late->accept(request); }), socket_error::kInvalidOperation);
  EXPECT_EQ(late->state(), socket_state::kClosed);
}

TEST_P(SocketContract, APeerResetIsReportedAsClose) {
  auto socket = TcpTo(driver->AcceptingPort());
  EventLog log;
  auto peer = ConnectLogged(*socket, log);
  ASSERT_TRUE(peer);
  peer->reset();
  ASSERT_TRUE(driver->RunUntil([&] { return log.events.size() > 1; }));
  EXPECT_THAT(log.events, ElementsAre("connect", "close"));
  EXPECT_EQ(socket->state(), socket_state::kPeerClosing);
  socket->close();
  EXPECT_EQ(socket->state(), socket_state::kClosed);
}

TEST_P(SocketContract, DatagramsArriveWhole_WithTheirSender_AndWhatIsNotReadIsLost) {
  auto socket = driver->create(SocketProtocol::kUdp);
  std::vector<std::string> reads;
  SocketHandlers handlers;
  handlers.data_arrival = [&](long bytes) {
    const Bytes data = socket->getData(4);
    reads.push_back(std::to_string(bytes) + ":" + std::string(data.begin(), data.end()) + ":" +
                    std::to_string(socket->bytesReceived()) + ":" + socket->remoteHostIP());
  };
  socket->SetHandlers(handlers);
  EXPECT_EQ(socket->remoteHostIP(), "");
  socket->setLocalPort(0);
  socket->bind();
  EXPECT_EQ(socket->state(), socket_state::kOpen);
  EXPECT_EQ(ErrorNumberOf([&] { socket->bind(); }), socket_error::kInvalidOperation);

  auto peer = driver->OpenUdpPeer();
  peer->SendTo(socket->localPort(), Bytes{'I', 'M', 0, 'N', 'x', 'y'});
  peer->SendTo(socket->localPort(), BytesOf("SETC"));
  ASSERT_TRUE(driver->RunUntil([&] { return reads.size() == 2; }));
  EXPECT_THAT(reads, ElementsAre(std::string("6:IM\0N:0:127.0.0.1", 18), "4:SETC:0:127.0.0.1"));
}

TEST_P(SocketContract, ADatagramTellsTheInterfaceItCameInOn) {
  auto socket = driver->create(SocketProtocol::kUdp);
  std::vector<InterfaceId> arrivals;
  SocketHandlers handlers;
  handlers.data_arrival = [&](long) {
    arrivals.push_back(socket->ArrivalInterface());
    socket->getData(1);
  };
  socket->SetHandlers(handlers);
  EXPECT_EQ(socket->ArrivalInterface(), InterfaceId{});
  socket->setLocalPort(0);
  socket->bind();

  const InterfaceId loopback = driver->LoopbackInterface();
  ASSERT_NE(loopback.index, 0);
  ASSERT_FALSE(loopback.name.empty());
  auto peer = driver->OpenUdpPeer();
  peer->SendTo(socket->localPort(), BytesOf("IMIN"));
  ASSERT_TRUE(driver->RunUntil([&] { return !arrivals.empty(); }));
  EXPECT_THAT(arrivals, ElementsAre(loopback));
  // It stays with the last datagram read, as the sender does.
  EXPECT_EQ(socket->ArrivalInterface(), loopback);
}

TEST_P(SocketContract, SendingOnAClosedUdpSocketBindsIt_AndTheDatagramArrivesExactly) {
  auto socket = driver->create(SocketProtocol::kUdp);
  auto peer = driver->OpenUdpPeer();
  socket->setLocalPort(0);
  socket->setRemoteHost("127.0.0.1");
  socket->setRemotePort(peer->port());
  Bytes every_value;
  for (int value = 0; value < 256; ++value) every_value.push_back(static_cast<std::uint8_t>(value));
  socket->sendData(every_value);
  EXPECT_EQ(socket->state(), socket_state::kOpen);
  ASSERT_TRUE(driver->RunUntil([&] { return !peer->received().empty(); }));
  EXPECT_THAT(peer->received(), ElementsAre(every_value));

  socket->setRemoteHost("not an address");
  EXPECT_EQ(ErrorNumberOf([&] { socket->sendData(BytesOf("x")); }), socket_error::kHostNotFound);
}

TEST_P(SocketContract, BytesToWriteFallsToZeroOnceEverythingHasGoneOut) {
  auto udp = driver->create(SocketProtocol::kUdp);
  auto socket = TcpTo(driver->AcceptingPort());
  EXPECT_EQ(udp->bytesToWrite(), 0);
  EXPECT_EQ(socket->bytesToWrite(), 0);
  EventLog log;
  auto peer = ConnectLogged(*socket, log);
  ASSERT_TRUE(peer);

  Bytes large(4 * 1024 * 1024);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i % 251);
  socket->sendData(large);
  EXPECT_LE(socket->bytesToWrite(), static_cast<long>(large.size()));
  ASSERT_TRUE(driver->RunUntil([&] { return peer->received().size() == large.size(); }));
  EXPECT_EQ(peer->received(), large);
  EXPECT_EQ(socket->bytesToWrite(), 0);
  socket->close();
  EXPECT_EQ(socket->bytesToWrite(), 0);
}

TEST_P(SocketContract, SendDataViaAnInterfaceArrivesExactly_AndIsForUdpOnly) {
  const InterfaceAddress loopback = driver->LoopbackAddress();
  ASSERT_GT(loopback.index, 0);
  auto socket = driver->create(SocketProtocol::kUdp);
  auto peer = driver->OpenUdpPeer();
  socket->setLocalPort(0);
  socket->setRemoteHost("127.0.0.1");
  socket->setRemotePort(peer->port());
  socket->sendDataVia(loopback, BytesOf("FIND"));
  EXPECT_EQ(socket->state(), socket_state::kOpen);
  socket->sendDataVia(loopback, Bytes{0, 1, 2});
  ASSERT_TRUE(driver->RunUntil([&] { return peer->received().size() == 2; }));
  EXPECT_THAT(peer->received(), ElementsAre(BytesOf("FIND"), (Bytes{0, 1, 2})));

  auto tcp = TcpTo(peer->port());
  EXPECT_EQ(ErrorNumberOf([&] { tcp->sendDataVia(loopback, BytesOf("x")); }),
            socket_error::kInvalidOperation);
}

std::string OnLoopback(const ::testing::TestParamInfo<DriverMaker>&) { return "Loopback"; }

INSTANTIATE_TEST_SUITE_P(Fake, SocketContract, ::testing::Values(&MakeFakeSocketDriver),
                         OnLoopback);
INSTANTIATE_TEST_SUITE_P(Qt, SocketContract, ::testing::Values(&MakeQtSocketDriver), OnLoopback);

}  // namespace
}  // namespace lanthorn::testing
