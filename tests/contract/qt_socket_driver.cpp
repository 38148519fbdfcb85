#include <sys/socket.h>

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <list>

#include "qt/qt_network_interfaces.h"
#include "qt/qt_socket.h"
#include "qt_test_support.h"
#include "socket_driver.h"

namespace lanthorn::testing {

namespace {

const QHostAddress kLoopback(QHostAddress::LocalHost);

class QtPeer : public TcpPeer {
 public:
  explicit QtPeer(QTcpSocket* socket) : socket_(socket) {}
  void send(const Bytes& bytes) override {
    socket_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    socket_->flush();
  }
  Bytes received() override {
    const QByteArray more = socket_->readAll();
    received_.insert(received_.end(), more.begin(), more.end());
    return received_;
  }
  void HangUp() override { socket_->disconnectFromHost(); }
  void reset() override {
    // Lingering for no time makes the close a reset.
    const linger abortive{1, 0};
    ::setsockopt(static_cast<int>(socket_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                 sizeof abortive);
    socket_->abort();
  }

 private:
  std::unique_ptr<QTcpSocket> socket_;
  Bytes received_;
};

class QtDatagrams : public UdpPeer {
 public:
  QtDatagrams() { socket_.bind(kLoopback, 0); }
  int port() const override { return socket_.localPort(); }
  void SendTo(int port, const Bytes& datagram) override {
    socket_.writeDatagram(reinterpret_cast<const char*>(datagram.data()),
                          static_cast<qint64>(datagram.size()), kLoopback,
                          static_cast<quint16>(port));
  }
  std::vector<Bytes> received() override {
    while (socket_.hasPendingDatagrams()) {
      const QByteArray data = socket_.receiveDatagram().data();
      received_.emplace_back(data.begin(), data.end());
    }
    return received_;
  }

 private:
  QUdpSocket socket_;
  std::vector<Bytes> received_;
};

// QtSockets on real loopback sockets, with real peers.
class QtSocketDriver : public SocketDriver {
 public:
  std::unique_ptr<Socket> create(SocketProtocol protocol) override {
    return factory_.CreateSocket(protocol, "socket" + std::to_string(++created_));
  }

  int AcceptingPort() override {
    if (!server_.isListening()) server_.listen(kLoopback, 0);
    return server_.serverPort();
  }

  std::unique_ptr<TcpPeer> AcceptedPeer() override {
    if (!WaitUntil([this] { return server_.hasPendingConnections(); })) return nullptr;
    return std::make_unique<QtPeer>(server_.nextPendingConnection());
  }

  int RefusingPort() override {
    // One that was listening a moment ago.
    QTcpServer gone;
    gone.listen(kLoopback, 0);
    return gone.serverPort();
  }

  int PortHeldElsewhere(SocketProtocol protocol) override {
    if (protocol == SocketProtocol::kTcp) {
      auto& server = held_servers_.emplace_back();
      server.listen(QHostAddress::AnyIPv4, 0);
      return server.serverPort();
    }
    auto& socket = held_datagram_sockets_.emplace_back();
    socket.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress);
    return socket.localPort();
  }

  std::unique_ptr<TcpPeer> ConnectTo(int port) override {
    auto* socket = new QTcpSocket;
    socket->connectToHost(kLoopback, static_cast<quint16>(port));
    return std::make_unique<QtPeer>(socket);
  }

  std::unique_ptr<UdpPeer> OpenUdpPeer() override { return std::make_unique<QtDatagrams>(); }

  InterfaceId LoopbackInterface() override {
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
      if (interface.flags().testFlag(QNetworkInterface::IsLoopBack)) {
        return {interface.name().toStdString(), interface.index()};
      }
    }
    return {};
  }

  bool RunUntil(const std::function<bool()>& done) override { return WaitUntil(done); }
  void RunAWhile() override { settle(200); }

  InterfaceAddress LoopbackAddress() override {
    for (const InterfaceAddress& entry : QtNetworkInterfaces().list()) {
      if (entry.loopback && entry.address == 0x7F000001) return entry;
    }
    return {};
  }

 private:
  QtSocketFactory factory_;
  int created_ = 0;
  QTcpServer server_;
  std::list<QTcpServer> held_servers_;
  std::list<QUdpSocket> held_datagram_sockets_;
};

}  // namespace

std::unique_ptr<SocketDriver> MakeQtSocketDriver() { return std::make_unique<QtSocketDriver>(); }

}  // namespace lanthorn::testing
