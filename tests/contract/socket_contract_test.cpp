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
  std::unique_ptr<Socket> tcpTo(int port) {
    auto socket = driver->create(SocketProtocol::Tcp);
    socket->setRemoteHost("127.0.0.1");
    socket->setRemotePort(port);
    return socket;
  }

  // Connects `socket` to the accepting peer with its events logged; the peer, or nothing
  // when the connection was not made.
  std::unique_ptr<TcpPeer> connectLogged(Socket& socket, EventLog& log) {
    socket.setHandlers(logInto(log));
    socket.connect();
    if (!driver->runUntil([&] { return log.has("connect"); })) return nullptr;
    return driver->acceptedPeer();
  }

  std::unique_ptr<SocketDriver> driver = GetParam()();
};

TEST_P(SocketContract, ConnectReturnsAtOnce_ThenConnectsAndCarriesBytesBothWays) {
  auto socket = tcpTo(driver->acceptingPort());
  EventLog log;
  socket->setHandlers(logInto(log));
  socket->connect();
  EXPECT_EQ(socket->state(), socket_state::kConnecting);
  EXPECT_THAT(log.events, IsEmpty());  // events come after the call

  ASSERT_TRUE(driver->runUntil([&] { return log.has("connect"); }));
  EXPECT_EQ(socket->state(), socket_state::kConnected);
  EXPECT_EQ(socket->remoteHostIP(), "127.0.0.1");
  auto peer = driver->acceptedPeer();
  ASSERT_TRUE(peer);

  socket->sendData(bytesOf("hello"));
  ASSERT_TRUE(driver->runUntil([&] { return peer->received() == bytesOf("hello"); }));

  std::vector<std::string> reads;
  SocketHandlers handlers = logInto(log);
  handlers.dataArrival = [&](long bytes) {
    log.events.push_back("data " + std::to_string(bytes));
    const Bytes first = socket->getData(1);
    reads.push_back(std::string(first.begin(), first.end()) + "|" +
                    std::to_string(socket->bytesReceived()));
    const Bytes rest = socket->getData(100);
    reads.push_back(std::string(rest.begin(), rest.end()));
  };
  socket->setHandlers(handlers);
  peer->send(bytesOf("ok"));
  ASSERT_TRUE(driver->runUntil([&] { return reads.size() == 2; }));
  EXPECT_THAT(reads, ElementsAre("o|1", "k"));
  EXPECT_THAT(log.events, ElementsAre("connect", "data 2"));
}

TEST_P(SocketContract, CallsThatDoNotFitTheStateOrProtocolFail) {
  auto connecting = tcpTo(driver->acceptingPort());
  connecting->connect();
  auto closed_tcp = driver->create(SocketProtocol::Tcp);
  auto udp = driver->create(SocketProtocol::Udp);
  auto listening = driver->create(SocketProtocol::Tcp);
  listening->setLocalPort(0);
  listening->listen();
  auto no_host = driver->create(SocketProtocol::Tcp);
  no_host->setRemotePort(80);

  const struct {
    const char* name;
    std::function<void()> call;
    int number;
  } cases[] = {
      {"connect while connecting", [&] { connecting->connect(); }, socket_error::kInvalidOperation},
      {"send while connecting", [&] { connecting->sendData(bytesOf("x")); },
       socket_error::kInvalidOperation},
      {"send while closed", [&] { closed_tcp->sendData(bytesOf("x")); },
       socket_error::kInvalidOperation},
      {"listen while listening", [&] { listening->listen(); }, socket_error::kInvalidOperation},
      {"accept into a listening socket", [&] { listening->accept(1); },
       socket_error::kInvalidOperation},
      {"accept a request never made", [&] { closed_tcp->accept(4242); },
       socket_error::kInvalidOperation},
      {"bind a TCP socket", [&] { closed_tcp->bind(); }, socket_error::kInvalidOperation},
      {"connect a UDP socket", [&] { udp->connect(); }, socket_error::kInvalidOperation},
      {"listen on a UDP socket", [&] { udp->listen(); }, socket_error::kInvalidOperation},
      {"change the protocol while listening", [&] { listening->setProtocol(SocketProtocol::Udp); },
       socket_error::kInvalidOperation},
      {"connect without a remote port", [&] { closed_tcp->connect(); },
       socket_error::kAddressNotAvailable},
      {"connect without a remote host", [&] { no_host->connect(); }, socket_error::kHostNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(errorNumberOf(c.call), c.number) << c.name;
  EXPECT_EQ(connecting->state(), socket_state::kConnecting);
  EXPECT_EQ(closed_tcp->state(), socket_state::kClosed);
  EXPECT_EQ(listening->state(), socket_state::kListening);
  EXPECT_EQ(udp->state(), socket_state::kClosed);

  ASSERT_TRUE(driver->runUntil([&] { return connecting->state() == socket_state::kConnected; }));
  EXPECT_EQ(errorNumberOf([&] { connecting->connect(); }), socket_error::kInvalidOperation);

  // Close gives 0 from any state and is harmless when already closed.
  for (Socket* socket : {connecting.get(), closed_tcp.get(), udp.get(), listening.get()}) {
    socket->close();
    socket->close();
    EXPECT_EQ(socket->state(), socket_state::kClosed);
  }
}

TEST_P(SocketContract, RefusedConnectRaisesError_AndTheSocketCanConnectAgain) {
  auto socket = tcpTo(driver->refusingPort());
  EventLog log;
  socket->setHandlers(logInto(log));
  socket->connect();
  ASSERT_TRUE(driver->runUntil([&] { return !log.events.empty(); }));
  EXPECT_THAT(log.events, ElementsAre("error " + std::to_string(socket_error::kConnectionRefused)));
  EXPECT_EQ(socket->state(), socket_state::kError);
  EXPECT_EQ(errorNumberOf([&] { socket->connect(); }), socket_error::kInvalidOperation);

  socket->close();
  socket->setRemotePort(driver->acceptingPort());
  socket->connect();
  ASSERT_TRUE(driver->runUntil([&] { return log.has("connect"); }));
  EXPECT_EQ(socket->state(), socket_state::kConnected);
}

TEST_P(SocketContract, CloseDuringConnectRaisesNothingAfterwards) {
  EventLog log;
  auto accepted = tcpTo(driver->acceptingPort());
  auto refused = tcpTo(driver->refusingPort());
  for (Socket* socket : {accepted.get(), refused.get()}) {
    socket->setHandlers(logInto(log));
    socket->connect();
    socket->close();
    EXPECT_EQ(socket->state(), socket_state::kClosed);
  }
  driver->runAWhile();
  EXPECT_THAT(log.events, IsEmpty());
  EXPECT_EQ(accepted->state(), socket_state::kClosed);
  EXPECT_EQ(refused->state(), socket_state::kClosed);
}

TEST_P(SocketContract, BindingOrListeningOnAHeldPortFailsWithAddressInUse) {
  auto own_listener = driver->create(SocketProtocol::Tcp);
  own_listener->setLocalPort(0);
  own_listener->listen();
  auto own_bound = driver->create(SocketProtocol::Udp);
  own_bound->setLocalPort(0);
  own_bound->bind();
  EXPECT_NE(own_listener->localPort(), 0);
  EXPECT_NE(own_bound->localPort(), 0);

  for (const SocketProtocol protocol : {SocketProtocol::Tcp, SocketProtocol::Udp}) {
    const bool tcp = protocol == SocketProtocol::Tcp;
    const int held_by_us = tcp ? own_listener->localPort() : own_bound->localPort();
    for (const int port : {driver->portHeldElsewhere(protocol), held_by_us}) {
      auto socket = driver->create(protocol);
      socket->setLocalPort(port);
      EXPECT_EQ(errorNumberOf([&] { tcp ? socket->listen() : socket->bind(); }),
                socket_error::kAddressInUse)
          << (tcp ? "listen on " : "bind to ") << port;
      EXPECT_EQ(socket->state(), socket_state::kClosed);
    }
  }
  // Closing frees the port for the next socket.
  const int port = own_listener->localPort();
  own_listener->close();
  auto next = driver->create(SocketProtocol::Tcp);
  next->setLocalPort(port);
  next->listen();
  EXPECT_EQ(next->state(), socket_state::kListening);
}

TEST_P(SocketContract, ListenAcceptExchange_ThenThePeerHangsUp) {
  auto listener = driver->create(SocketProtocol::Tcp);
  auto server = driver->create(SocketProtocol::Tcp);
  EventLog listener_log, server_log;
  SocketHandlers listener_handlers = logInto(listener_log);
  listener_handlers.connectionRequest = [&](long request_id) {
    listener_log.events.push_back("request");
    server->accept(request_id);
    EXPECT_EQ(server->state(), socket_state::kConnected);
  };
  listener->setHandlers(listener_handlers);
  Bytes server_read;
  SocketHandlers server_handlers = logInto(server_log);
  server_handlers.dataArrival = [&](long bytes) {
    server_log.events.push_back("data " + std::to_string(bytes));
    const Bytes data = server->getData(bytes);
    server_read.insert(server_read.end(), data.begin(), data.end());
  };
  server->setHandlers(server_handlers);
  listener->setLocalPort(0);
  listener->listen();
  EXPECT_EQ(listener->state(), socket_state::kListening);

  auto client = driver->connectTo(listener->localPort());
  ASSERT_TRUE(driver->runUntil([&] { return listener_log.has("request"); }));
  EXPECT_EQ(listener->state(), socket_state::kListening);
  EXPECT_EQ(server->remoteHostIP(), "127.0.0.1");

  client->send(Bytes{'a', 0, 'b'});
  ASSERT_TRUE(driver->runUntil([&] { return server_read.size() == 3; }));
  EXPECT_EQ(server_read, (Bytes{'a', 0, 'b'}));
  server->sendData(bytesOf("back"));
  ASSERT_TRUE(driver->runUntil([&] { return client->received() == bytesOf("back"); }));

  client->hangUp();
  ASSERT_TRUE(driver->runUntil([&] { return server_log.has("close"); }));
  EXPECT_EQ(server->state(), socket_state::kPeerClosing);
  EXPECT_EQ(errorNumberOf([&] { server->sendData(bytesOf("late")); }),
            socket_error::kInvalidOperation);
  server->close();
  EXPECT_EQ(server->state(), socket_state::kClosed);
  EXPECT_THAT(server_log.events, ElementsAre("data 3", "close"));
  EXPECT_THAT(listener_log.events, ElementsAre("request"));
}

TEST_P(SocketContract, ARequestNotAcceptedDuringItsEventIsGone) {
  auto listener = driver->create(SocketProtocol::Tcp);
  long request = 0;
  SocketHandlers handlers;
  handlers.connectionRequest = [&](long request_id) { request = request_id; };
  listener->setHandlers(handlers);
  listener->setLocalPort(0);
  listener->listen();
  auto client = driver->connectTo(listener->localPort());
  ASSERT_TRUE(driver->runUntil([&] { return request != 0; }));
  auto late = driver->create(SocketProtocol::Tcp);
  EXPECT_EQ(errorNumberOf([&] { late->accept(request); }), socket_error::kInvalidOperation);
  EXPECT_EQ(late->state(), socket_state::kClosed);
}

TEST_P(SocketContract, APeerResetIsReportedAsClose) {
  auto socket = tcpTo(driver->acceptingPort());
  EventLog log;
  auto peer = connectLogged(*socket, log);
  ASSERT_TRUE(peer);
  peer->reset();
  ASSERT_TRUE(driver->runUntil([&] { return log.events.size() > 1; }));
  EXPECT_THAT(log.events, ElementsAre("connect", "close"));
  EXPECT_EQ(socket->state(), socket_state::kPeerClosing);
  socket->close();
  EXPECT_EQ(socket->state(), socket_state::kClosed);
}

TEST_P(SocketContract, DatagramsArriveWhole_WithTheirSender_AndWhatIsNotReadIsLost) {
  auto socket = driver->create(SocketProtocol::Udp);
  std::vector<std::string> reads;
  SocketHandlers handlers;
  handlers.dataArrival = [&](long bytes) {
    const Bytes data = socket->getData(4);
    reads.push_back(std::to_string(bytes) + ":" + std::string(data.begin(), data.end()) + ":" +
                    std::to_string(socket->bytesReceived()) + ":" + socket->remoteHostIP());
  };
  socket->setHandlers(handlers);
  EXPECT_EQ(socket->remoteHostIP(), "");
  socket->setLocalPort(0);
  socket->bind();
  EXPECT_EQ(socket->state(), socket_state::kOpen);
  EXPECT_EQ(errorNumberOf([&] { socket->bind(); }), socket_error::kInvalidOperation);

  auto peer = driver->udpPeer();
  peer->sendTo(socket->localPort(), Bytes{'I', 'M', 0, 'N', 'x', 'y'});
  peer->sendTo(socket->localPort(), bytesOf("SETC"));
  ASSERT_TRUE(driver->runUntil([&] { return reads.size() == 2; }));
  EXPECT_THAT(reads, ElementsAre(std::string("6:IM\0N:0:127.0.0.1", 18), "4:SETC:0:127.0.0.1"));
}

TEST_P(SocketContract, ADatagramTellsTheInterfaceItCameInOn) {
  auto socket = driver->create(SocketProtocol::Udp);
  std::vector<InterfaceId> arrivals;
  SocketHandlers handlers;
  handlers.dataArrival = [&](long) {
    arrivals.push_back(socket->arrivalInterface());
    socket->getData(1);
  };
  socket->setHandlers(handlers);
  EXPECT_EQ(socket->arrivalInterface(), InterfaceId{});
  socket->setLocalPort(0);
  socket->bind();

  const InterfaceId loopback = driver->loopbackInterface();
  ASSERT_NE(loopback.index, 0);
  ASSERT_FALSE(loopback.name.empty());
  auto peer = driver->udpPeer();
  peer->sendTo(socket->localPort(), bytesOf("IMIN"));
  ASSERT_TRUE(driver->runUntil([&] { return !arrivals.empty(); }));
  EXPECT_THAT(arrivals, ElementsAre(loopback));
  // It stays with the last datagram read, as the sender does.
  EXPECT_EQ(socket->arrivalInterface(), loopback);
}

TEST_P(SocketContract, SendingOnAClosedUdpSocketBindsIt_AndTheDatagramArrivesExactly) {
  auto socket = driver->create(SocketProtocol::Udp);
  auto peer = driver->udpPeer();
  socket->setLocalPort(0);
  socket->setRemoteHost("127.0.0.1");
  socket->setRemotePort(peer->port());
  Bytes every_value;
  for (int value = 0; value < 256; ++value) every_value.push_back(static_cast<std::uint8_t>(value));
  socket->sendData(every_value);
  EXPECT_EQ(socket->state(), socket_state::kOpen);
  ASSERT_TRUE(driver->runUntil([&] { return !peer->received().empty(); }));
  EXPECT_THAT(peer->received(), ElementsAre(every_value));

  socket->setRemoteHost("not an address");
  EXPECT_EQ(errorNumberOf([&] { socket->sendData(bytesOf("x")); }), socket_error::kHostNotFound);
}

TEST_P(SocketContract, BytesToWriteFallsToZeroOnceEverythingHasGoneOut) {
  auto udp = driver->create(SocketProtocol::Udp);
  auto socket = tcpTo(driver->acceptingPort());
  EXPECT_EQ(udp->bytesToWrite(), 0);
  EXPECT_EQ(socket->bytesToWrite(), 0);
  EventLog log;
  auto peer = connectLogged(*socket, log);
  ASSERT_TRUE(peer);

  Bytes large(4 * 1024 * 1024);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i % 251);
  socket->sendData(large);
  EXPECT_LE(socket->bytesToWrite(), static_cast<long>(large.size()));
  ASSERT_TRUE(driver->runUntil([&] { return peer->received().size() == large.size(); }));
  EXPECT_EQ(peer->received(), large);
  EXPECT_EQ(socket->bytesToWrite(), 0);
  socket->close();
  EXPECT_EQ(socket->bytesToWrite(), 0);
}

TEST_P(SocketContract, SendDataViaAnInterfaceArrivesExactly_AndIsForUdpOnly) {
  const InterfaceAddress loopback = driver->loopbackAddress();
  ASSERT_GT(loopback.index, 0);
  auto socket = driver->create(SocketProtocol::Udp);
  auto peer = driver->udpPeer();
  socket->setLocalPort(0);
  socket->setRemoteHost("127.0.0.1");
  socket->setRemotePort(peer->port());
  socket->sendDataVia(loopback, bytesOf("FIND"));
  EXPECT_EQ(socket->state(), socket_state::kOpen);
  socket->sendDataVia(loopback, Bytes{0, 1, 2});
  ASSERT_TRUE(driver->runUntil([&] { return peer->received().size() == 2; }));
  EXPECT_THAT(peer->received(), ElementsAre(bytesOf("FIND"), (Bytes{0, 1, 2})));

  auto tcp = tcpTo(peer->port());
  EXPECT_EQ(errorNumberOf([&] { tcp->sendDataVia(loopback, bytesOf("x")); }),
            socket_error::kInvalidOperation);
}

std::string onLoopback(const ::testing::TestParamInfo<DriverMaker>&) { return "Loopback"; }

INSTANTIATE_TEST_SUITE_P(Fake, SocketContract, ::testing::Values(&makeFakeSocketDriver),
                         onLoopback);
INSTANTIATE_TEST_SUITE_P(Qt, SocketContract, ::testing::Values(&makeQtSocketDriver), onLoopback);

}  // namespace
}  // namespace lanthorn::testing
