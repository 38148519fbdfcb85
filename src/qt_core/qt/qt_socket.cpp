#include "qt/qt_socket.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QPointer>
#include <algorithm>
#include <utility>

#include "qt/handler_call.h"
#include "qt/receive_buffer.h"

namespace lanthorn {

namespace {

constexpr qint64 kTcpReadAheadBytes = qint64{64} * 1024;

std::string AddressText(const QHostAddress& address) {
  bool is_ipv4 = false;
  const quint32 ipv4 = address.toIPv4Address(&is_ipv4);
  return (is_ipv4 ? QHostAddress(ipv4) : address).toString().toStdString();
}

void CheckPort(int port, bool zero_allowed) {
  if (port < (zero_allowed ? 0 : 1) || port > 65535) {
    throw SocketError(socket_error::kAddressNotAvailable,
                      "Invalid port number " + std::to_string(port));
  }
}

SocketError ErrorOf(const QAbstractSocket& socket) {
  return SocketError(SocketErrorNumber(socket.error()), socket.errorString().toStdString());
}

}  // namespace

int SocketErrorNumber(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return socket_error::kConnectionRefused;
    case QAbstractSocket::RemoteHostClosedError:
      return socket_error::kConnectionReset;
    case QAbstractSocket::HostNotFoundError:
      return socket_error::kHostNotFound;
    case QAbstractSocket::SocketTimeoutError:
      return socket_error::kTimedOut;
    case QAbstractSocket::SocketAccessError:
      return socket_error::kAccessDenied;
    case QAbstractSocket::AddressInUseError:
      return socket_error::kAddressInUse;
    case QAbstractSocket::SocketAddressNotAvailableError:
      return socket_error::kAddressNotAvailable;
    case QAbstractSocket::NetworkError:
      return socket_error::kNetworkUnreachable;
    case QAbstractSocket::OperationError:
      return socket_error::kInvalidOperation;
    default:
      return socket_error::kOther;
  }
}

long PendingConnections::add(QTcpSocket* connection) {
  const long id = next_id_++;
  connections_[id].reset(connection);
  return id;
}

std::unique_ptr<QTcpSocket> PendingConnections::take(long request_id) {
  auto it = connections_.find(request_id);
  if (it == connections_.end()) return nullptr;
  std::unique_ptr<QTcpSocket> connection = std::move(it->second);
  connections_.erase(it);
  return connection;
}

void PendingConnections::drop(long request_id) {
  if (auto connection = take(request_id)) connection->abort();
}

// Marks the time spent inside one of our calls: what Qt reports meanwhile waits for later.
class QtSocket::CallScope {
 public:
  explicit CallScope(QtSocket& socket) : socket_(socket) { ++socket_.call_depth_; }
  ~CallScope() { --socket_.call_depth_; }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  QtSocket& socket_;
};

QtSocket::QtSocket(SocketProtocol protocol, std::string name,
                   std::shared_ptr<PendingConnections> pending, int udp_receive_buffer,
                   Diagnostics* diagnostics)
    : protocol_(protocol),
      name_(std::move(name)),
      pending_(std::move(pending)),
      udp_receive_buffer_(udp_receive_buffer),
      diagnostics_(diagnostics) {}

QtSocket::~QtSocket() {
  reader_.reset();
  // Destroyed by one of its own handlers, the Qt objects are still inside a signal of
  // theirs and must outlive it.
  const bool in_signal = delivering_ > 0;
  if (udp_) {
    udp_->disconnect(this);
    udp_->close();
    if (in_signal) udp_.release()->deleteLater();
  }
  if (server_) {
    server_->disconnect(this);
    server_->close();
    if (in_signal) server_.release()->deleteLater();
  }
  if (tcp_) {
    tcp_->disconnect(this);
    tcp_->abort();
    if (in_signal) {
      tcp_->setParent(nullptr);
      tcp_->deleteLater();
    }
  }
}

int QtSocket::ReceiveBufferSize() const {
  if (!udp_ || state_ != socket_state::kOpen) return 0;
  return udp_->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
}

long QtSocket::bytesReceived() const {
  if (protocol_ == SocketProtocol::kUdp)
    return datagram_ ? static_cast<long>(datagram_->size()) : 0;
  return tcp_ ? static_cast<long>(tcp_->bytesAvailable()) : 0;
}

long QtSocket::bytesToWrite() const {
  if (protocol_ != SocketProtocol::kTcp || !tcp_ || state_ == socket_state::kClosed) return 0;
  return static_cast<long>(tcp_->bytesToWrite());
}

std::uint64_t QtSocket::DatagramsLost() const { return reader_ ? reader_->lost() : 0; }

void QtSocket::require(SocketProtocol protocol, const char* call) const {
  if (protocol_ != protocol) {
    throw SocketError(socket_error::kInvalidOperation,
                      std::string(call) + " is not valid for this protocol");
  }
}

void QtSocket::RequireClosed(const char* call) const {
  if (state_ != socket_state::kClosed) {
    throw SocketError(socket_error::kInvalidOperation,
                      std::string(call) + " needs a closed socket");
  }
}

void QtSocket::setProtocol(SocketProtocol protocol) {
  if (protocol == protocol_) return;
  RequireClosed("Protocol change");
  protocol_ = protocol;
}

void QtSocket::bind() {
  CallScope scope(*this);
  require(SocketProtocol::kUdp, "Bind");
  RequireClosed("Bind");
  CheckPort(local_port_, true);
  // Never read through Qt: the reader thread alone takes the datagrams.
  if (!udp_) udp_ = std::make_unique<QUdpSocket>();
  // Exclusive: a port that another socket or program holds must fail here.
  if (!udp_->bind(QHostAddress::AnyIPv4, static_cast<quint16>(local_port_),
                  QAbstractSocket::DontShareAddress)) {
    const SocketError failure = ErrorOf(*udp_);
    udp_->close();
    throw failure;
  }
  if (udp_receive_buffer_ > 0) SetReceiveBuffer(*udp_, udp_receive_buffer_);
  ++generation_;
  local_port_ = udp_->localPort();
  state_ = socket_state::kOpen;
  StartReader();
}

void QtSocket::StartReader() {
  std::function<void(std::size_t)> dropped;
  if (diagnostics_ != nullptr) {
    dropped = [diagnostics = diagnostics_, name = name_](std::size_t count) {
      diagnostics->warning(name + ": " + std::to_string(count) +
                           " datagrams dropped, the receive queue was full");
    };
  }
  reader_ = std::make_unique<DatagramReader>(
      udp_->socketDescriptor(),
      [this] {
        // On the reader thread: one wake-up at a time is enough, it takes all that is queued.
        if (reader_wake_posted_.exchange(true)) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
              reader_wake_posted_ = false;
              dispatch(&QtSocket::DeliverDatagrams);
            },
            Qt::QueuedConnection);
      },
      std::move(dropped));
}

void QtSocket::EnsureTcpSocket() {
  if (tcp_) return;
  tcp_ = new QTcpSocket(this);
  WireTcpSocket();
}

void QtSocket::WireTcpSocket() {
  QTcpSocket* socket = tcp_;
  // Qt reads the system's socket only this far ahead of the logic, so a peer that sends
  // faster than its bytes are passed on is held back by TCP instead of filling memory.
  socket->setReadBufferSize(kTcpReadAheadBytes);
  QObject::connect(socket, &QTcpSocket::connected, this,
                   [this] { dispatch(&QtSocket::DeliverConnected); });
  QObject::connect(socket, &QTcpSocket::readyRead, this,
                   [this] { dispatch(&QtSocket::DeliverTcpData); });
  QObject::connect(socket, &QTcpSocket::disconnected, this,
                   [this] { dispatch(&QtSocket::DeliverPeerClosed); });
  QObject::connect(socket, &QTcpSocket::errorOccurred, this,
                   [this, socket](QAbstractSocket::SocketError error) {
                     tcp_error_ = error;
                     tcp_error_text_ = socket->errorString().toStdString();
                     dispatch(&QtSocket::DeliverTcpError);
                   });
}

void QtSocket::EnsureServer() {
  if (server_) return;
  server_ = std::make_unique<QTcpServer>();
  QObject::connect(server_.get(), &QTcpServer::newConnection, this,
                   [this] { dispatch(&QtSocket::DeliverConnectionRequests); });
  QObject::connect(server_.get(), &QTcpServer::acceptError, this,
                   [this](QAbstractSocket::SocketError error) {
                     tcp_error_ = error;
                     tcp_error_text_ = server_->errorString().toStdString();
                     dispatch(&QtSocket::DeliverTcpError);
                   });
}

void QtSocket::connect() {
  CallScope scope(*this);
  require(SocketProtocol::kTcp, "Connect");
  RequireClosed("Connect");
  CheckPort(remote_port_, false);
  if (remote_host_.empty()) {
    throw SocketError(socket_error::kHostNotFound, "No remote host is set");
  }
  EnsureTcpSocket();
  ++generation_;
  state_ = socket_state::kConnecting;
  tcp_->connectToHost(QString::fromStdString(remote_host_), static_cast<quint16>(remote_port_));
}

void QtSocket::listen() {
  CallScope scope(*this);
  require(SocketProtocol::kTcp, "Listen");
  RequireClosed("Listen");
  CheckPort(local_port_, true);
  EnsureServer();
  if (!server_->listen(QHostAddress::AnyIPv4, static_cast<quint16>(local_port_))) {
    throw SocketError(SocketErrorNumber(server_->serverError()),
                      server_->errorString().toStdString());
  }
  ++generation_;
  local_port_ = server_->serverPort();
  state_ = socket_state::kListening;
}

void QtSocket::accept(long request_id) {
  CallScope scope(*this);
  require(SocketProtocol::kTcp, "Accept");
  RequireClosed("Accept");
  std::unique_ptr<QTcpSocket> connection = pending_->take(request_id);
  if (!connection) {
    throw SocketError(socket_error::kInvalidOperation,
                      "No connection request " + std::to_string(request_id));
  }
  if (tcp_) {
    // It may still be inside a signal of its own further up the stack.
    tcp_->disconnect(this);
    tcp_->abort();
    tcp_->deleteLater();
  }
  tcp_ = connection.release();
  tcp_->setParent(this);
  WireTcpSocket();
  ++generation_;
  remote_host_ip_ = AddressText(tcp_->peerAddress());
  state_ = socket_state::kConnected;
  // What happened between the request and this Accept was announced to nobody.
  if (tcp_->state() != QAbstractSocket::ConnectedState) {
    dispatch(&QtSocket::DeliverPeerClosed);
  } else if (tcp_->bytesAvailable() > 0) {
    dispatch(&QtSocket::DeliverTcpData);
  }
}

void QtSocket::sendDataVia(const InterfaceAddress& via, const Bytes& data) {
  CallScope scope(*this);
  require(SocketProtocol::kUdp, "SendData through an interface");
  SendDatagram(data, &via);
}

void QtSocket::SendDatagram(const Bytes& data, const InterfaceAddress* via) {
  // As with the sockets the logic was written for, sending binds a closed socket.
  if (state_ == socket_state::kClosed) bind();
  QHostAddress address;
  if (!address.setAddress(QString::fromStdString(remote_host_))) {
    throw SocketError(socket_error::kHostNotFound, "Not an address: " + remote_host_);
  }
  CheckPort(remote_port_, false);
  QNetworkDatagram datagram(
      QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())),
      address, static_cast<quint16>(remote_port_));
  if (via != nullptr) {
    datagram.setInterfaceIndex(static_cast<uint>(via->index));
    datagram.setSender(QHostAddress(via->address));
  }
  if (udp_->writeDatagram(datagram) < 0) throw ErrorOf(*udp_);
}

void QtSocket::sendData(const Bytes& data) {
  CallScope scope(*this);
  if (protocol_ == SocketProtocol::kUdp) {
    SendDatagram(data, nullptr);
    return;
  }
  const QByteArray payload(reinterpret_cast<const char*>(data.data()),
                           static_cast<qsizetype>(data.size()));
  if (state_ != socket_state::kConnected) {
    throw SocketError(socket_error::kInvalidOperation, "SendData needs a connected socket");
  }
  if (tcp_->write(payload) < 0) throw ErrorOf(*tcp_);
  tcp_->flush();
}

Bytes QtSocket::getData(long max_bytes) {
  CallScope scope(*this);
  const auto limit = static_cast<qint64>(std::max(0L, max_bytes));
  if (protocol_ == SocketProtocol::kUdp) {
    if (!datagram_) return {};
    // The rest of the datagram is lost.
    const QByteArray datagram = std::move(*datagram_);
    datagram_.reset();
    const auto size = std::min<qint64>(limit, datagram.size());
    return Bytes(datagram.begin(), datagram.begin() + size);
  }
  if (!tcp_) return {};
  const QByteArray data = tcp_->read(std::min(limit, tcp_->bytesAvailable()));
  taken_ += data.size();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
  return Bytes(bytes, bytes + data.size());
}

void QtSocket::close() {
  CallScope scope(*this);
  datagram_.reset();
  reader_.reset();  // before the descriptor goes
  if (udp_) udp_->close();
  if (server_) server_->close();
  if (tcp_) {
    tcp_->flush();
    tcp_->abort();
  }
  // Whatever Qt reported during the teardown is stale now.
  ++generation_;
  state_ = socket_state::kClosed;
}

void QtSocket::dispatch(void (QtSocket::*event)()) {
  if (call_depth_ == 0) {
    (this->*event)();
    return;
  }
  const unsigned generation = generation_;
  QMetaObject::invokeMethod(
      this,
      [this, generation, event] {
        if (generation == generation_) (this->*event)();
      },
      Qt::QueuedConnection);
}

template <typename Handler, typename... Args>
bool QtSocket::raise(const char* event, const Handler& handler, Args... args) {
  QPointer<QtSocket> self(this);
  ++delivering_;
  CallHandler(name_, event, handler, args...);
  if (self.isNull()) return false;
  --delivering_;
  return true;
}

void QtSocket::DeliverDatagrams() {
  // A handler that processes events does not get the next datagram nested inside it: the
  // loop below takes it once the handler has returned, keeping the order.
  if (delivering_datagrams_) return;
  delivering_datagrams_ = true;
  // Each datagram is offered once: what the handler leaves is dropped, so a handler that
  // fails or ignores one cannot hold up the next.
  while (state_ == socket_state::kOpen && reader_) {
    std::optional<ReceivedDatagram> datagram = reader_->take();
    if (!datagram) break;
    remote_host_ip_ = AddressText(datagram->sender);
    arrival_ = std::move(datagram->arrival);
    std::optional<QByteArray> outer = std::exchange(datagram_, std::move(datagram->data));
    if (!raise("DataArrival", handlers_.data_arrival, static_cast<long>(datagram_->size()))) {
      return;
    }
    datagram_ = std::move(outer);
  }
  delivering_datagrams_ = false;
}

void QtSocket::DeliverTcpData() {
  while (tcp_ && (state_ == socket_state::kConnected || state_ == socket_state::kPeerClosing)) {
    QTcpSocket* socket = tcp_;
    const qint64 waiting = socket->bytesAvailable();
    if (waiting <= 0) return;
    const unsigned generation = generation_;
    const qint64 outer_taken = std::exchange(taken_, 0);
    if (!raise("DataArrival", handlers_.data_arrival, static_cast<long>(waiting))) return;
    const qint64 taken = std::exchange(taken_, outer_taken);
    // Qt does not announce bytes that came in while its readyRead was still running.
    if (generation != generation_ || tcp_ != socket ||
        socket->bytesAvailable() <= waiting - taken) {
      return;
    }
  }
}

void QtSocket::DeliverConnected() {
  if (state_ != socket_state::kConnecting) return;
  state_ = socket_state::kConnected;
  remote_host_ip_ = AddressText(tcp_->peerAddress());
  if (!raise("Connect", handlers_.connect)) return;
  DeliverTcpData();
}

void QtSocket::DeliverPeerClosed() {
  if (state_ != socket_state::kConnected) return;
  state_ = socket_state::kPeerClosing;
  raise("Close", handlers_.close);
}

void QtSocket::DeliverTcpError() {
  // Qt reports the peer's close (and a reset) as an error; the logic expects Close.
  if (tcp_error_ == QAbstractSocket::RemoteHostClosedError) {
    DeliverPeerClosed();
    return;
  }
  if (state_ != socket_state::kConnecting && state_ != socket_state::kConnected &&
      state_ != socket_state::kListening) {
    return;
  }
  state_ = socket_state::kError;
  raise("Error", handlers_.error, SocketErrorNumber(tcp_error_), tcp_error_text_);
}

void QtSocket::DeliverConnectionRequests() {
  const std::shared_ptr<PendingConnections> pending = pending_;
  while (state_ == socket_state::kListening && server_->hasPendingConnections()) {
    QTcpSocket* connection = server_->nextPendingConnection();
    connection->setParent(nullptr);
    const long request_id = pending->add(connection);
    const bool alive = raise("ConnectionRequest", handlers_.connection_request, request_id);
    // A request the handler did not accept is turned away rather than left half open.
    pending->drop(request_id);
    if (!alive) return;
  }
}

std::unique_ptr<Socket> QtSocketFactory::CreateSocket(SocketProtocol protocol,
                                                      const std::string& name) {
  return std::make_unique<QtSocket>(protocol, name, pending_, udp_receive_buffer_, diagnostics_);
}

}  // namespace lanthorn
