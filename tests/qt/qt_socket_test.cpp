#include "qt/qt_socket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QThread>
#include <QUdpSocket>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "qt/qt_event_loop.h"
#include "qt_test_support.h"

namespace lanthorn::testing {
namespace {

using ::testing::ElementsAre;

const QHostAddress kLoopback(QHostAddress::LocalHost);

// A loopback port nobody listens on: one that was listening a moment ago. 0 if none.
quint16 ClosedLoopbackPort() {
  QTcpServer gone;
  if (!gone.listen(kLoopback, 0)) return 0;
  return gone.serverPort();
}

QByteArray qbytes(const std::string& text) { return QByteArray::fromStdString(text); }

class QtSocketTest : public ::testing::Test {
 protected:
  std::unique_ptr<Socket> UdpBoundToAnyPort(const std::string& name = "WinsockUDP") {
    auto socket = factory.CreateSocket(SocketProtocol::kUdp, name);
    socket->setLocalPort(0);
    socket->bind();
    return socket;
  }

  std::unique_ptr<Socket> tcp(const std::string& name) {
    return factory.CreateSocket(SocketProtocol::kTcp, name);
  }

  // A raw Qt sender, as another program on the machine would be.
  static std::unique_ptr<QUdpSocket> OtherProgramSender(const QHostAddress& from) {
    auto sender = std::make_unique<QUdpSocket>();
    EXPECT_TRUE(sender->bind(from, 0));
    return sender;
  }

  QtSocketFactory factory;
  QtEventLoop loop;
};

TEST_F(QtSocketTest, DatagramArrivesWhole_WithItsSenderAddress) {
  auto receiver = UdpBoundToAnyPort();
  EXPECT_EQ(receiver->state(), socket_state::kOpen);
  ASSERT_NE(receiver->localPort(), 0);
  EXPECT_EQ(receiver->remoteHostIP(), "");

  struct Arrival {
    long announced;
    long waiting;
    std::string data;
    std::string sender;
  };
  std::vector<Arrival> arrivals;
  SocketHandlers handlers;
  handlers.data_arrival = [&](long bytes) {
    const long waiting = receiver->bytesReceived();
    const std::string data = TextOf(receiver->getData(1000));
    arrivals.push_back({bytes, waiting, data, receiver->remoteHostIP()});
  };
  receiver->SetHandlers(handlers);

  // Our own socket sends from a socket it binds by itself on the first send.
  auto sender = factory.CreateSocket(SocketProtocol::kUdp, "sender");
  sender->setRemoteHost("127.0.0.1");
  sender->setRemotePort(receiver->localPort());
  sender->sendData(BytesOf("IMIN from our socket"));
  EXPECT_EQ(sender->state(), socket_state::kOpen);
  ASSERT_TRUE(WaitUntil([&] { return arrivals.size() == 1; }));

  auto other = OtherProgramSender(QHostAddress("127.0.0.2"));
  other->writeDatagram(qbytes("from 127.0.0.2"), kLoopback, receiver->localPort());
  ASSERT_TRUE(WaitUntil([&] { return arrivals.size() == 2; }));

  EXPECT_EQ(arrivals[0].announced, 20);
  EXPECT_EQ(arrivals[0].waiting, 20);
  EXPECT_EQ(arrivals[0].data, "IMIN from our socket");
  EXPECT_EQ(arrivals[0].sender, "127.0.0.1");
  EXPECT_EQ(arrivals[1].announced, 14);
  EXPECT_EQ(arrivals[1].data, "from 127.0.0.2");
  EXPECT_EQ(arrivals[1].sender, "127.0.0.2");
  EXPECT_EQ(receiver->bytesReceived(), 0);
}

TEST_F(QtSocketTest, GetDataTakesAtMostTheGivenSize_AndTheRestOfThatDatagramIsLost) {
  auto receiver = UdpBoundToAnyPort();
  std::vector<std::string> reads;
  SocketHandlers handlers;
  handlers.data_arrival = [&](long) {
    reads.push_back(TextOf(receiver->getData(4)));
    reads.push_back(TextOf(receiver->getData(100)));
  };
  receiver->SetHandlers(handlers);

  auto sender = OtherProgramSender(kLoopback);
  sender->writeDatagram(qbytes("0123456789"), kLoopback, receiver->localPort());
  sender->writeDatagram(qbytes("abc"), kLoopback, receiver->localPort());
  ASSERT_TRUE(WaitUntil([&] { return reads.size() == 4; }));

  EXPECT_THAT(reads, ElementsAre("0123", "", "abc", ""));
}

TEST_F(QtSocketTest, DatagramTheHandlerLeavesOrFailsOnIsDropped_TheNextStillArrives) {
  struct Case {
    const char* name;
    std::function<void()> first_handler;
  };
  const Case cases[] = {
      {"ignores it", [] {}},
      {"throws std::exception", [] { throw std::runtime_error("handler failed"); }},
      {"throws something else", [] { throw 42; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto receiver = UdpBoundToAnyPort();
    std::vector<std::string> later;
    int calls = 0;
    SocketHandlers handlers;
    handlers.data_arrival = [&](long) {
      if (++calls == 1) return c.first_handler();
      later.push_back(TextOf(receiver->getData(100)));
    };
    receiver->SetHandlers(handlers);

    auto sender = OtherProgramSender(kLoopback);
    sender->writeDatagram(qbytes("first"), kLoopback, receiver->localPort());
    ASSERT_TRUE(WaitUntil([&] { return calls == 1; }));
    sender->writeDatagram(qbytes("second"), kLoopback, receiver->localPort());
    ASSERT_TRUE(WaitUntil([&] { return later.size() == 1; }));
    EXPECT_EQ(later[0], "second");
  }
}

TEST_F(QtSocketTest, DatagramsArrivingDuringAHandlersNestedWaitAreKeptAndDelivered) {
  auto receiver = UdpBoundToAnyPort();
  auto sender = OtherProgramSender(kLoopback);
  std::vector<std::string> received;
  std::string first_after_wait;
  bool waited = false;
  SocketHandlers handlers;
  handlers.data_arrival = [&](long) {
    if (received.empty() && !waited) {
      waited = true;
      for (const char* text : {"two", "three", "four"}) {
        sender->writeDatagram(qbytes(text), kLoopback, receiver->localPort());
      }
      // A wait inside the handler, as a message box or Dly would make.
      settle(100);
      first_after_wait = TextOf(receiver->getData(100));
      received.push_back(first_after_wait);
      return;
    }
    received.push_back(TextOf(receiver->getData(100)));
  };
  receiver->SetHandlers(handlers);

  sender->writeDatagram(qbytes("one"), kLoopback, receiver->localPort());
  ASSERT_TRUE(WaitUntil([&] { return received.size() == 4; }));

  EXPECT_EQ(first_after_wait, "one");
  EXPECT_THAT(std::set<std::string>(received.begin(), received.end()),
              ::testing::UnorderedElementsAre("one", "two", "three", "four"));
}

// How many of `count` datagrams sent at once a plain socket holds before it reads any, with
// as large a receive buffer as an unprivileged program gets; and that buffer's size.
std::pair<int, int> UnprivilegedBurstCapacity(int count, int size) {
  QUdpSocket probe;
  QUdpSocket sender;
  if (!probe.bind(kLoopback, 0) || !sender.bind(kLoopback, 0)) return {0, 0};
  probe.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 8 * 1024 * 1024);
  const QByteArray datagram(size, 'p');
  for (int i = 0; i < count; ++i) sender.writeDatagram(datagram, kLoopback, probe.localPort());
  int held = 0;
  char byte;
  for (; probe.hasPendingDatagrams(); ++held) probe.readDatagram(&byte, 1);
  return {held, probe.socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt()};
}

// Registered to run inside the private LAN, away from other programs' traffic.
TEST_F(QtSocketTest, AThousandAnswersArrivingAtOnceAreAllReceived) {
  constexpr int kAnswers = 1000;
  constexpr int kAnswerSize = 90;
  auto receiver = UdpBoundToAnyPort();
  const int granted = static_cast<QtSocket&>(*receiver).ReceiveBufferSize();
  RecordProperty("ReceiveBufferBytes", granted);
  std::printf("UDP receive buffer granted: %d bytes\n", granted);
  // Where the system's limit keeps any buffer this small, the burst cannot be held at all.
  const auto [held, probe_bytes] = UnprivilegedBurstCapacity(kAnswers, kAnswerSize);
  if (held < kAnswers && granted <= probe_bytes) {
    GTEST_SKIP() << "a UDP receive buffer of " << granted << " bytes holds only " << held << " of "
                 << kAnswers << " answers arriving at once; raise "
                 << "net.core.rmem_max or run as root (CAP_NET_ADMIN)";
  }

  std::set<int> seen;
  SocketHandlers handlers;
  handlers.data_arrival = [&](long) {
    const Bytes data = receiver->getData(kAnswerSize);
    ASSERT_EQ(data.size(), static_cast<size_t>(kAnswerSize));
    seen.insert(data[0] << 8 | data[1]);
  };
  receiver->SetHandlers(handlers);

  // All sent before the receiver handles a single event.
  auto sender = OtherProgramSender(kLoopback);
  for (int i = 0; i < kAnswers; ++i) {
    QByteArray answer(kAnswerSize, 'x');
    answer[0] = static_cast<char>(i >> 8);
    answer[1] = static_cast<char>(i & 0xFF);
    ASSERT_EQ(sender->writeDatagram(answer, kLoopback, receiver->localPort()), kAnswerSize);
  }
  ASSERT_TRUE(WaitUntil([&] { return seen.size() == kAnswers; })) << seen.size() << " received";
}

// With the buffer a normal user gets and the socket's thread busy, nothing of a burst is
// lost and the order stays.
TEST_F(QtSocketTest, BurstBeyondAStockReceiveBufferIsAllDeliveredInOrder) {
  constexpr int kStockBuffer = 212992;
  constexpr int kAnswers = 1000;
  constexpr int kAnswerSize = 86;
  QtSocketFactory stock_factory(kStockBuffer);
  auto receiver = stock_factory.CreateSocket(SocketProtocol::kUdp, "WinsockUDP");
  receiver->setLocalPort(0);
  receiver->bind();
  EXPECT_EQ(static_cast<QtSocket&>(*receiver).ReceiveBufferSize(), kStockBuffer);

  std::vector<int> order;
  SocketHandlers handlers;
  handlers.data_arrival = [&](long) {
    const Bytes data = receiver->getData(kAnswerSize);
    order.push_back(data.size() >= 2 ? data[0] << 8 | data[1] : -1);
  };
  receiver->SetHandlers(handlers);

  auto sender = OtherProgramSender(kLoopback);
  for (int i = 0; i < kAnswers; ++i) {
    QByteArray answer(kAnswerSize, 'x');
    answer[0] = static_cast<char>(i >> 8);
    answer[1] = static_cast<char>(i & 0xFF);
    ASSERT_EQ(sender->writeDatagram(answer, kLoopback, receiver->localPort()), kAnswerSize);
    // The buffer holds about 270 such answers: pausing after every 150 leaves the reader
    // time to run even on a loaded machine, while this thread runs no events at all.
    if (i % 150 == 149) QThread::msleep(20);
  }
  QThread::msleep(200);  // the thread is busy elsewhere
  ASSERT_TRUE(WaitUntil([&] { return order.size() == kAnswers; })) << order.size() << " received";
  std::vector<int> expected(kAnswers);
  for (int i = 0; i < kAnswers; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(order, expected);
}

TEST_F(QtSocketTest, BindingAPortHeldElsewhereFailsWithAddressInUse) {
  struct Holder {
    const char* name;
    std::function<std::shared_ptr<void>(quint16& port)> hold;
  };
  const Holder holders[] = {
      {"one of our sockets",
       [this](quint16& port) {
         std::shared_ptr<Socket> socket = UdpBoundToAnyPort("holder");
         port = static_cast<quint16>(socket->localPort());
         return socket;
       }},
      {"another program, default options",
       [](quint16& port) {
         auto socket = std::make_shared<QUdpSocket>();
         EXPECT_TRUE(socket->bind(QHostAddress::AnyIPv4, 0));
         port = socket->localPort();
         return socket;
       }},
      {"another program that allows sharing",
       [](quint16& port) {
         auto socket = std::make_shared<QUdpSocket>();
         EXPECT_TRUE(socket->bind(QHostAddress::AnyIPv4, 0,
                                  QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
         port = socket->localPort();
         return socket;
       }},
      {"another program, loopback only",
       [](quint16& port) {
         auto socket = std::make_shared<QUdpSocket>();
         EXPECT_TRUE(socket->bind(kLoopback, 0));
         port = socket->localPort();
         return socket;
       }},
  };
  for (const Holder& holder : holders) {
    SCOPED_TRACE(holder.name);
    quint16 port = 0;
    std::shared_ptr<void> held = holder.hold(port);
    auto socket = factory.CreateSocket(SocketProtocol::kUdp, "WinsockUDP");
    socket->setLocalPort(port);

    EXPECT_EQ(ErrorNumberOf([&] { socket->bind(); }), socket_error::kAddressInUse);
    EXPECT_EQ(socket->state(), socket_state::kClosed);

    // Once the holder lets go, the same socket binds.
    held.reset();
    socket->bind();
    EXPECT_EQ(socket->state(), socket_state::kOpen);
    EXPECT_EQ(socket->localPort(), port);
  }
}

TEST_F(QtSocketTest, ListeningOnAPortHeldElsewhereFailsWithAddressInUse) {
  QTcpServer other_program;
  ASSERT_TRUE(other_program.listen(QHostAddress::AnyIPv4, 0));
  auto ours = tcp("first");
  ours->setLocalPort(0);
  ours->listen();
  EXPECT_EQ(ours->state(), socket_state::kListening);

  for (const int held : {static_cast<int>(other_program.serverPort()), ours->localPort()}) {
    auto socket = tcp("Winsock3");
    socket->setLocalPort(held);
    EXPECT_EQ(ErrorNumberOf([&] { socket->listen(); }), socket_error::kAddressInUse) << held;
    EXPECT_EQ(socket->state(), socket_state::kClosed);
  }
}

TEST_F(QtSocketTest, CallsThatDoNotFitTheStateOrProtocolFail) {
  auto udp = UdpBoundToAnyPort();
  auto closed_tcp = tcp("Winsock2");
  auto listening = tcp("Winsock3");
  listening->setLocalPort(0);
  listening->listen();

  const struct {
    const char* name;
    std::function<void()> call;
  } calls[] = {
      {"bind an open socket", [&] { udp->bind(); }},
      {"connect a UDP socket", [&] { udp->connect(); }},
      {"change the protocol while open", [&] { udp->setProtocol(SocketProtocol::kTcp); }},
      {"send on an unconnected TCP socket", [&] { closed_tcp->sendData(BytesOf("x")); }},
      {"bind a TCP socket", [&] { closed_tcp->bind(); }},
      {"accept a request never made", [&] { closed_tcp->accept(12345); }},
      {"listen while listening", [&] { listening->listen(); }},
      {"accept into a listening socket", [&] { listening->accept(1); }},
      {"connect without a remote port", [&] { closed_tcp->connect(); }},
  };
  for (const auto& c : calls) {
    EXPECT_THROW(c.call(), SocketError) << c.name;
  }
  // Close is harmless on a closed socket, and twice.
  closed_tcp->close();
  closed_tcp->close();
  EXPECT_EQ(closed_tcp->state(), socket_state::kClosed);
  udp->close();
  EXPECT_EQ(udp->state(), socket_state::kClosed);
  listening->close();
  EXPECT_EQ(listening->state(), socket_state::kClosed);
}

// Where the accepted connection goes: into the listener once it is closed (as the relay
// does it), or into another closed socket while the listener keeps listening.
class QtTcpConnectionTest : public QtSocketTest, public ::testing::WithParamInterface<bool> {};

TEST_P(QtTcpConnectionTest, ConnectAcceptSendReceiveAndPeerClose) {
  const bool accept_into_listener = GetParam();
  auto listener = tcp("Winsock3");
  auto other = tcp("other");
  auto client = tcp("winsockUP");
  Socket& server = accept_into_listener ? *listener : *other;

  EventLog listener_log, server_log, client_log;
  SocketHandlers listener_handlers = LogInto(listener_log);
  listener_handlers.connection_request = [&](long request_id) {
    listener_log.events.push_back("request");
    if (accept_into_listener && listener->state() != socket_state::kClosed) listener->close();
    server.accept(request_id);
  };
  listener->SetHandlers(listener_handlers);
  if (!accept_into_listener) other->SetHandlers(LogInto(server_log));

  listener->setLocalPort(0);
  listener->listen();
  ASSERT_EQ(listener->state(), socket_state::kListening);

  client->SetHandlers(LogInto(client_log));
  client->setRemoteHost("127.0.0.1");
  client->setRemotePort(listener->localPort());
  client->connect();
  EXPECT_EQ(client->state(), socket_state::kConnecting);
  ASSERT_TRUE(WaitUntil([&] { return client_log.has("connect") && listener_log.has("request"); }));
  EXPECT_EQ(client->state(), socket_state::kConnected);
  EXPECT_EQ(server.state(), socket_state::kConnected);
  EXPECT_EQ(server.remoteHostIP(), "127.0.0.1");
  EXPECT_EQ(listener->state(),
            accept_into_listener ? socket_state::kConnected : socket_state::kListening);
  if (accept_into_listener) server.SetHandlers(LogInto(server_log));

  // Client to server, read in two parts.
  std::vector<std::string> server_reads;
  SocketHandlers server_handlers = LogInto(server_log);
  server_handlers.data_arrival = [&](long bytes) {
    server_log.events.push_back("data " + std::to_string(bytes));
    server_reads.push_back(TextOf(server.getData(5)));
    server_reads.push_back(std::to_string(server.bytesReceived()));
    server_reads.push_back(TextOf(server.getData(100)));
  };
  server.SetHandlers(server_handlers);
  client->sendData(BytesOf("hello relay"));
  ASSERT_TRUE(WaitUntil([&] { return server_reads.size() == 3; }));
  EXPECT_THAT(server_reads, ElementsAre("hello", "6", " relay"));
  EXPECT_THAT(server_log.events, ElementsAre("data 11"));

  // And back.
  std::string client_read;
  SocketHandlers client_handlers = LogInto(client_log);
  client_handlers.data_arrival = [&](long bytes) {
    client_log.events.push_back("data " + std::to_string(bytes));
    client_read += TextOf(client->getData(bytes));
  };
  client->SetHandlers(client_handlers);
  server.sendData(BytesOf("ok"));
  ASSERT_TRUE(WaitUntil([&] { return client_read == "ok"; }));

  // The client hangs up: the server sees Close, not Error, and can send no more.
  client->close();
  EXPECT_EQ(client->state(), socket_state::kClosed);
  ASSERT_TRUE(WaitUntil([&] { return server_log.has("close"); }));
  EXPECT_EQ(server.state(), socket_state::kPeerClosing);
  EXPECT_EQ(ErrorNumberOf([&] { server.sendData(BytesOf("late")); }),
            socket_error::kInvalidOperation);
  server.close();
  EXPECT_EQ(server.state(), socket_state::kClosed);

  settle(50);
  EXPECT_THAT(client_log.events, ElementsAre("connect", "data 2"));
  EXPECT_THAT(server_log.events, ElementsAre("data 11", "close"));
}

INSTANTIATE_TEST_SUITE_P(AcceptInto, QtTcpConnectionTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? std::string("TheClosedListener") : std::string("AnotherSocket");
});

// What a peer has not taken yet is counted until it is written out; closing drops it.
TEST_F(QtSocketTest, BytesToWriteCountsWhatThePeerHasNotTakenYet) {
  QTcpServer peer;
  ASSERT_TRUE(peer.listen(kLoopback, 0));
  auto client = tcp("winsockUP");
  EventLog log;
  client->SetHandlers(LogInto(log));
  EXPECT_EQ(client->bytesToWrite(), 0);
  client->setRemoteHost("127.0.0.1");
  client->setRemotePort(peer.serverPort());
  client->connect();
  ASSERT_TRUE(WaitUntil([&] { return log.has("connect") && peer.hasPendingConnections(); }));
  std::unique_ptr<QTcpSocket> accepted(peer.nextPendingConnection());
  // Qt would otherwise read everything into its own buffer on the peer's behalf.
  accepted->setReadBufferSize(64 * 1024);

  // More than the system's buffers hold while the peer does not read.
  constexpr long kSize = 32 * 1024 * 1024;
  client->sendData(Bytes(kSize, 0x5A));
  settle(50);
  EXPECT_GT(client->bytesToWrite(), 0);

  accepted->setReadBufferSize(0);
  qint64 taken = 0;
  ASSERT_TRUE(WaitUntil([&] {
    taken += accepted->readAll().size();
    return client->bytesToWrite() == 0 && taken == kSize;
  }));

  client->sendData(Bytes(kSize, 0x5A));
  client->close();
  EXPECT_EQ(client->bytesToWrite(), 0);
}

TEST_F(QtSocketTest, RequestNobodyAcceptsIsTurnedAway_TheClientSeesClose) {
  auto listener = tcp("Winsock3");
  EventLog listener_log, client_log;
  listener->SetHandlers(LogInto(listener_log));
  listener->setLocalPort(0);
  listener->listen();

  auto client = tcp("Winsock2");
  client->SetHandlers(LogInto(client_log));
  client->setRemoteHost("127.0.0.1");
  client->setRemotePort(listener->localPort());
  client->connect();
  ASSERT_TRUE(WaitUntil([&] { return client_log.has("close"); }));

  EXPECT_THAT(listener_log.events, ElementsAre("request"));
  EXPECT_THAT(client_log.events, ElementsAre("connect", "close"));
  EXPECT_EQ(client->state(), socket_state::kPeerClosing);
  EXPECT_EQ(listener->state(), socket_state::kListening);
}

TEST_F(QtSocketTest, ConnectToAClosedPortRaisesError_AndTheSocketCanConnectAgain) {
  const quint16 closed_port = ClosedLoopbackPort();
  ASSERT_NE(closed_port, 0);
  auto client = tcp("Winsock2");
  EventLog log;
  std::string description;
  SocketHandlers handlers = LogInto(log);
  handlers.error = [&](int number, const std::string& text) {
    log.events.push_back("error " + std::to_string(number));
    description = text;
  };
  client->SetHandlers(handlers);
  client->setRemoteHost("127.0.0.1");
  client->setRemotePort(closed_port);
  client->connect();
  // The refusal comes as an event, after the call has returned.
  EXPECT_EQ(client->state(), socket_state::kConnecting);
  EXPECT_TRUE(log.events.empty());
  ASSERT_TRUE(WaitUntil([&] { return !log.events.empty(); }));
  EXPECT_THAT(log.events, ElementsAre("error " + std::to_string(socket_error::kConnectionRefused)));
  EXPECT_FALSE(description.empty());
  EXPECT_EQ(client->state(), socket_state::kError);

  QTcpServer listening;
  ASSERT_TRUE(listening.listen(kLoopback, 0));
  client->close();
  EXPECT_EQ(client->state(), socket_state::kClosed);
  client->setRemotePort(listening.serverPort());
  client->connect();
  ASSERT_TRUE(WaitUntil([&] { return log.has("connect"); }));
  EXPECT_EQ(client->state(), socket_state::kConnected);
}

TEST_F(QtSocketTest, ProbesClosedBeforeTheirOutcomeRaiseNothingStale) {
  // The server scan closes and reconnects one socket per host, often before the previous
  // attempt has an outcome.
  QTcpServer open_server;
  ASSERT_TRUE(open_server.listen(kLoopback, 0));
  const quint16 closed_port = ClosedLoopbackPort();
  ASSERT_NE(closed_port, 0);
  auto scanner = tcp("Winsock2");
  EventLog log;
  scanner->SetHandlers(LogInto(log));
  scanner->setRemoteHost("127.0.0.1");
  for (const quint16 port : {closed_port, open_server.serverPort(), closed_port}) {
    scanner->close();
    scanner->setRemotePort(port);
    scanner->connect();
  }
  ASSERT_TRUE(WaitUntil([&] { return !log.events.empty(); }));
  settle(50);
  EXPECT_THAT(log.events, ElementsAre("error " + std::to_string(socket_error::kConnectionRefused)));
}

TEST_F(QtSocketTest, BytesArrivingWhileTheDataHandlerWaitsAreAnnouncedAfterIt) {
  auto listener = tcp("Winsock3");
  std::unique_ptr<Socket> server = tcp("server");
  listener->setLocalPort(0);
  SocketHandlers listener_handlers;
  listener_handlers.connection_request = [&](long id) { server->accept(id); };
  listener->SetHandlers(listener_handlers);
  listener->listen();

  QTcpSocket client;
  client.connectToHost(kLoopback, static_cast<quint16>(listener->localPort()));
  ASSERT_TRUE(WaitUntil([&] { return server->state() == socket_state::kConnected; }));

  std::vector<std::string> reads;
  SocketHandlers handlers;
  handlers.data_arrival = [&](long bytes) {
    reads.push_back(std::to_string(bytes) + ":" + TextOf(server->getData(bytes)));
    if (reads.size() == 1) {
      // More comes in while this handler waits; it returns without reading it.
      client.write("second");
      ASSERT_TRUE(WaitUntil([&] { return server->bytesReceived() == 6; }));
      reads.push_back("waited");
    }
  };
  server->SetHandlers(handlers);
  client.write("first");
  ASSERT_TRUE(WaitUntil([&] { return reads.size() == 3; }));
  EXPECT_THAT(reads, ElementsAre("5:first", "waited", "6:second"));
}

TEST_F(QtSocketTest, ASocketDestroyedByItsOwnHandlerStopsCleanly) {
  std::unique_ptr<Socket> receiver = UdpBoundToAnyPort();
  const int port = receiver->localPort();
  int calls = 0;
  SocketHandlers handlers;
  handlers.data_arrival = [&](long) {
    ++calls;
    receiver.reset();
  };
  receiver->SetHandlers(handlers);

  auto sender = OtherProgramSender(kLoopback);
  sender->writeDatagram(qbytes("one"), kLoopback, port);
  sender->writeDatagram(qbytes("two"), kLoopback, port);
  ASSERT_TRUE(WaitUntil([&] { return calls == 1; }));
  settle(50);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(receiver, nullptr);
  // The port is free again.
  auto again = factory.CreateSocket(SocketProtocol::kUdp, "again");
  again->setLocalPort(port);
  again->bind();
  EXPECT_EQ(again->state(), socket_state::kOpen);
}

TEST(QtSocketErrorNumber, QtErrorsMapToTheNumbersTheLogicKnows) {
  const struct {
    QAbstractSocket::SocketError error;
    int number;
  } cases[] = {
      {QAbstractSocket::ConnectionRefusedError, socket_error::kConnectionRefused},
      {QAbstractSocket::HostNotFoundError, socket_error::kHostNotFound},
      {QAbstractSocket::SocketTimeoutError, socket_error::kTimedOut},
      {QAbstractSocket::AddressInUseError, socket_error::kAddressInUse},
      {QAbstractSocket::SocketAddressNotAvailableError, socket_error::kAddressNotAvailable},
      {QAbstractSocket::NetworkError, socket_error::kNetworkUnreachable},
      {QAbstractSocket::RemoteHostClosedError, socket_error::kConnectionReset},
      {QAbstractSocket::SocketAccessError, socket_error::kAccessDenied},
      {QAbstractSocket::UnknownSocketError, socket_error::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(SocketErrorNumber(c.error), c.number) << c.error;
}

}  // namespace
}  // namespace lanthorn::testing
