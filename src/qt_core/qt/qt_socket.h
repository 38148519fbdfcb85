#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/diagnostics.h"
#include "platform/socket.h"
#include "qt/datagram_reader.h"

namespace lanthorn {

// The number a SocketError or an Error event carries for a Qt socket error.
int SocketErrorNumber(QAbstractSocket::SocketError error);

// Accepted TCP clients between their ConnectionRequest and the Accept that takes them.
// Shared by the sockets of one factory, since the Accept may come on another socket than
// the listener (or on the listener after it was closed).
class PendingConnections {
 public:
  long add(QTcpSocket* connection);
  // Nothing when there is no such request (never made, already taken or dropped).
  std::unique_ptr<QTcpSocket> take(long request_id);
  // Turns the client away unless the request was taken.
  void drop(long request_id);

 private:
  long next_id_ = 1;
  std::map<long, std::unique_ptr<QTcpSocket>> connections_;
};

// What the program asks the system for as the UDP receive buffer: room for the answers of
// thousands of boards arriving at once, where the system grants it.
inline constexpr int kDefaultUdpReceiveBuffer = 8 * 1024 * 1024;

// One UDP or TCP socket on Qt Network with the state codes, calls and events of Socket.
//
// A bound UDP socket is emptied by a reader thread, so that a burst of datagrams does not
// overflow the system's receive buffer while the user-interface thread is busy; each
// datagram still arrives as a DataArrival on the socket's own thread, in order.
//
// Events reach the logic as Qt reports them. One that Qt reports from inside a call of
// ours (the teardown in Close, a connect that fails at once) is held back until the call
// has returned, and dropped if a Close or a new Connect/Listen/Bind/Accept made it stale.
class QtSocket : public QObject, public Socket {
 public:
  // `udp_receive_buffer`: bytes asked for as the UDP receive buffer; 0 keeps the system's.
  // Datagrams lost under load are reported to `diagnostics` when there is one.
  QtSocket(SocketProtocol protocol, std::string name, std::shared_ptr<PendingConnections> pending,
           int udp_receive_buffer = kDefaultUdpReceiveBuffer, Diagnostics* diagnostics = nullptr);
  ~QtSocket() override;

  // What the system granted for the UDP receive buffer; 0 while not bound.
  int ReceiveBufferSize() const;

  void SetHandlers(SocketHandlers handlers) override { handlers_ = std::move(handlers); }
  SocketProtocol protocol() const override { return protocol_; }
  void setProtocol(SocketProtocol protocol) override;
  int localPort() const override { return local_port_; }
  void setLocalPort(int port) override { local_port_ = port; }
  std::string remoteHost() const override { return remote_host_; }
  void setRemoteHost(const std::string& host) override { remote_host_ = host; }
  int remotePort() const override { return remote_port_; }
  void setRemotePort(int port) override { remote_port_ = port; }
  std::string remoteHostIP() const override { return remote_host_ip_; }
  InterfaceId ArrivalInterface() const override { return arrival_; }
  std::uint64_t DatagramsLost() const override;
  int state() const override { return state_; }
  long bytesReceived() const override;
  long bytesToWrite() const override;

  void bind() override;
  void connect() override;
  void listen() override;
  void accept(long request_id) override;
  void sendData(const Bytes& data) override;
  void sendDataVia(const InterfaceAddress& via, const Bytes& data) override;
  Bytes getData(long max_bytes) override;
  void close() override;

 private:
  class CallScope;

  void require(SocketProtocol protocol, const char* call) const;
  void RequireClosed(const char* call) const;
  void EnsureTcpSocket();
  void WireTcpSocket();
  void EnsureServer();
  void SendDatagram(const Bytes& data, const InterfaceAddress* via);
  void StartReader();

  // Runs `event` now, or after the call of ours that Qt reported it from.
  void dispatch(void (QtSocket::*event)());
  // Runs a handler of the logic; false when the handler destroyed this socket.
  template <typename Handler, typename... Args>
  bool raise(const char* event, const Handler& handler, Args... args);

  void DeliverDatagrams();
  void DeliverTcpData();
  void DeliverConnected();
  void DeliverPeerClosed();
  void DeliverTcpError();
  void DeliverConnectionRequests();

  SocketProtocol protocol_;
  std::string name_;
  std::shared_ptr<PendingConnections> pending_;
  SocketHandlers handlers_;
  int udp_receive_buffer_;
  Diagnostics* diagnostics_;
  int local_port_ = 0;
  std::string remote_host_;
  int remote_port_ = 0;
  std::string remote_host_ip_;
  InterfaceId arrival_;
  int state_ = socket_state::kClosed;

  // Qt objects are made on first use and kept across Close, so that a handler may close
  // and reopen the socket while Qt is still inside one of their signals.
  std::unique_ptr<QUdpSocket> udp_;
  QTcpSocket* tcp_ = nullptr;  // child of this
  std::unique_ptr<QTcpServer> server_;
  std::unique_ptr<DatagramReader> reader_;  // while bound
  std::atomic<bool> reader_wake_posted_{false};
  bool delivering_datagrams_ = false;

  std::optional<QByteArray> datagram_;  // the datagram of the running DataArrival
  qint64 taken_ = 0;                    // bytes read during the running TCP DataArrival
  QAbstractSocket::SocketError tcp_error_ = QAbstractSocket::UnknownSocketError;
  std::string tcp_error_text_;
  int call_depth_ = 0;
  int delivering_ = 0;
  unsigned generation_ = 0;
};

// Makes QtSockets that share one set of pending connection requests.
class QtSocketFactory : public SocketFactory {
 public:
  explicit QtSocketFactory(int udp_receive_buffer = kDefaultUdpReceiveBuffer,
                           Diagnostics* diagnostics = nullptr)
      : udp_receive_buffer_(udp_receive_buffer), diagnostics_(diagnostics) {}
  std::unique_ptr<Socket> CreateSocket(SocketProtocol protocol, const std::string& name) override;

 private:
  int udp_receive_buffer_;
  Diagnostics* diagnostics_;
  std::shared_ptr<PendingConnections> pending_ = std::make_shared<PendingConnections>();
};

}  // namespace lanthorn
