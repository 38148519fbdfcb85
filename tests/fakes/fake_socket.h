#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/socket.h"

namespace lanthorn {

// For test failure messages.
inline void PrintTo(const InterfaceId& interface, std::ostream* out) {
  *out << (interface.name.empty() ? "?" : interface.name) << " (" << interface.index << ")";
}

}  // namespace lanthorn

namespace lanthorn::testing {

struct SentData {
  std::string remoteHost;
  int remotePort = 0;
  Bytes data;
  int interface_index = 0;  // 0: the system's choice
};

class FakeSocket;

// What the fake sockets of one factory share, as sockets on one machine share it: the ports
// they hold, ports held by other programs, and connection requests waiting for an Accept.
struct FakeNetwork {
  std::set<FakeSocket*> sockets;
  std::set<int> held_tcp_ports;  // by other programs
  std::set<int> held_udp_ports;
  std::map<long, std::string> pending_requests;  // request id -> peer address
  int next_free_port = 49152;
  // Told of every Connect that got under way, so a test can play the far end.
  std::function<void(FakeSocket&)> on_connect;
};

// A scripted socket: records what the program sends and lets a test deliver arrivals,
// state changes and failures. Its calls accept and refuse what QtSocket does; its script
// hooks raise only the events a real socket could raise in its state, and return whether
// they did.
class FakeSocket : public Socket {
 public:
  FakeSocket(SocketProtocol protocol, std::string name,
             std::shared_ptr<FakeNetwork> network = std::make_shared<FakeNetwork>());
  ~FakeSocket() override;

  const std::string& name() const { return name_; }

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
  std::uint64_t DatagramsLost() const override { return lost_; }
  int state() const override { return state_; }
  long bytesReceived() const override;
  long bytesToWrite() const override { return unwritten_; }

  void bind() override;
  void connect() override;
  void listen() override;
  void accept(long request_id) override;
  void sendData(const Bytes& data) override;
  void sendDataVia(const InterfaceAddress& via, const Bytes& data) override;
  Bytes getData(long max_bytes) override;
  void close() override;

  // --- Script ---
  // The next call of that name throws SocketError with this number; given twice, the next
  // two do ("sendData" covers sendDataVia too).
  void FailNext(const std::string& call, int number = socket_error::kOther);
  // A UDP datagram from `sender` to a bound socket, come in on `arrival` (unknown unless
  // given): raises DataArrival with its size; what the handler does not read is lost, as on
  // a real socket.
  bool DeliverDatagram(const Bytes& datagram, const std::string& sender = "10.77.0.2",
                       const InterfaceId& arrival = {});
  // TCP bytes arriving on the connection; raises DataArrival with the total waiting.
  bool DeliverStream(const Bytes& bytes);
  // The pending Connect succeeds.
  bool CompleteConnect();
  // Connecting, connected or listening: state 9 and the Error event.
  bool RaiseError(int number = socket_error::kConnectionRefused,
                  const std::string& description = "Connection refused");
  // Of what was sent so far, this many bytes have not gone out yet (the peer is not
  // reading); everything goes out at once unless a test says so. Close drops them.
  void SetUnwritten(long bytes) { unwritten_ = bytes; }
  // As when the system's buffer overflows: `count` more datagrams lost before reading.
  void LoseDatagrams(std::uint64_t count) { lost_ += count; }
  // The connected peer hangs up (or resets): state 8 and the Close event.
  bool PeerClose();
  // A client from `peer` asks a listening socket for a connection; unless a handler
  // accepts it during the event, it is turned away.
  bool RequestConnection(long request_id, const std::string& peer = "10.77.0.2");

  const std::vector<SentData>& sent() const { return sent_; }
  int CloseCalls() const { return close_calls_; }
  int ConnectCalls() const { return connect_calls_; }
  std::optional<long> AcceptedRequest() const { return accepted_request_; }

 private:
  void send(int interface_index, const Bytes& data);
  void MaybeFail(const std::string& call);
  void require(SocketProtocol protocol, const char* call) const;
  void RequireClosed(const char* call) const;
  bool PortHeld(int port) const;
  int TakePort(int port);

  SocketProtocol protocol_;
  std::string name_;
  SocketHandlers handlers_;
  int local_port_ = 0;
  std::string remote_host_;
  int remote_port_ = 0;
  std::string remote_host_ip_;
  InterfaceId arrival_;
  int state_ = socket_state::kClosed;
  std::optional<Bytes> datagram_;  // the UDP datagram being delivered
  Bytes stream_;                   // TCP bytes waiting
  std::map<std::string, std::deque<int>> failures_;
  std::vector<SentData> sent_;
  long unwritten_ = 0;
  std::uint64_t lost_ = 0;
  int close_calls_ = 0;
  int connect_calls_ = 0;
  std::optional<long> accepted_request_;
  std::shared_ptr<FakeNetwork> network_;
};

// Makes FakeSockets and keeps them reachable by name for the test.
class FakeSocketFactory : public SocketFactory {
 public:
  std::unique_ptr<Socket> CreateSocket(SocketProtocol protocol, const std::string& name) override;
  // The socket created last under that name; throws std::out_of_range when none was.
  FakeSocket& socket(const std::string& name) const;
  bool has(const std::string& name) const { return sockets_.count(name) != 0; }
  // The next bind or listen of a socket of that name fails as a port held elsewhere.
  void HoldPort(const std::string& name) { held_.push_back(name); }
  // Another program holds this port: binding or listening on it fails.
  void HoldUdpPort(int port) { network_->held_udp_ports.insert(port); }
  void HoldTcpPort(int port) { network_->held_tcp_ports.insert(port); }
  // Called for every Connect of these sockets once it is under way.
  void OnConnect(std::function<void(FakeSocket&)> hook) { network_->on_connect = std::move(hook); }
  // The socket listening on that TCP port, if any.
  FakeSocket* ListenerOn(int port) const;

 private:
  std::shared_ptr<FakeNetwork> network_ = std::make_shared<FakeNetwork>();
  std::map<std::string, FakeSocket*> sockets_;
  std::vector<std::string> held_;
};

}  // namespace lanthorn::testing
