#include "fake_socket.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/address_text.h"

namespace lanthorn::testing {

namespace {

// The fake outlives nothing: a socket that the logic destroys must leave the factory.
class OwnedFakeSocket : public FakeSocket {
 public:
  OwnedFakeSocket(SocketProtocol protocol, std::string name, std::shared_ptr<FakeNetwork> network,
                  std::map<std::string, FakeSocket*>& registry)
      : FakeSocket(protocol, std::move(name), std::move(network)), registry_(registry) {}
  ~OwnedFakeSocket() override {
    auto it = registry_.find(name());
    if (it != registry_.end() && it->second == this) registry_.erase(it);
  }

 private:
  std::map<std::string, FakeSocket*>& registry_;
};

void CheckPort(int port, bool zero_allowed) {
  if (port < (zero_allowed ? 0 : 1) || port > 65535) {
    throw SocketError(socket_error::kAddressNotAvailable,
                      "Invalid port number " + std::to_string(port));
  }
}

// Dotted IPv4 text, as the real socket accepts it for a datagram's destination: four
// numbers of at most four digits.
bool IsAddress(const std::string& host) {
  const std::vector<std::string_view> parts = AddressParts(host);
  return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](std::string_view part) {
           return part.size() <= 4 && DecimalOctet(part).has_value();
         });
}

}  // namespace

FakeSocket::FakeSocket(SocketProtocol protocol, std::string name,
                       std::shared_ptr<FakeNetwork> network)
    : protocol_(protocol), name_(std::move(name)), network_(std::move(network)) {
  network_->sockets.insert(this);
}

FakeSocket::~FakeSocket() { network_->sockets.erase(this); }

long FakeSocket::bytesReceived() const {
  if (protocol_ == SocketProtocol::kUdp)
    return datagram_ ? static_cast<long>(datagram_->size()) : 0;
  return static_cast<long>(stream_.size());
}

void FakeSocket::MaybeFail(const std::string& call) {
  auto it = failures_.find(call);
  if (it == failures_.end() || it->second.empty()) return;
  const int number = it->second.front();
  it->second.pop_front();
  throw SocketError(number, name_ + "." + call + " failed");
}

void FakeSocket::FailNext(const std::string& call, int number) {
  failures_[call].push_back(number);
}

void FakeSocket::require(SocketProtocol protocol, const char* call) const {
  if (protocol_ != protocol) {
    throw SocketError(socket_error::kInvalidOperation,
                      std::string(call) + " is not valid for this protocol");
  }
}

void FakeSocket::RequireClosed(const char* call) const {
  if (state_ != socket_state::kClosed) {
    throw SocketError(socket_error::kInvalidOperation,
                      std::string(call) + " needs a closed socket");
  }
}

void FakeSocket::setProtocol(SocketProtocol protocol) {
  if (protocol == protocol_) return;
  RequireClosed("Protocol change");
  protocol_ = protocol;
}

bool FakeSocket::PortHeld(int port) const {
  const bool tcp = protocol_ == SocketProtocol::kTcp;
  if ((tcp ? network_->held_tcp_ports : network_->held_udp_ports).count(port) != 0) return true;
  const int holding_state = tcp ? socket_state::kListening : socket_state::kOpen;
  return std::any_of(network_->sockets.begin(), network_->sockets.end(), [&](FakeSocket* other) {
    return other != this && other->protocol_ == protocol_ && other->state_ == holding_state &&
           other->local_port_ == port;
  });
}

int FakeSocket::TakePort(int port) {
  if (port != 0) {
    if (PortHeld(port)) {
      throw SocketError(socket_error::kAddressInUse, "The bound address is already in use");
    }
    return port;
  }
  do {
    port = network_->next_free_port++;
  } while (PortHeld(port));
  return port;
}

void FakeSocket::bind() {
  MaybeFail("bind");
  require(SocketProtocol::kUdp, "Bind");
  RequireClosed("Bind");
  CheckPort(local_port_, true);
  local_port_ = TakePort(local_port_);
  state_ = socket_state::kOpen;
}

void FakeSocket::connect() {
  MaybeFail("connect");
  require(SocketProtocol::kTcp, "Connect");
  RequireClosed("Connect");
  CheckPort(remote_port_, false);
  if (remote_host_.empty()) throw SocketError(socket_error::kHostNotFound, "No remote host is set");
  ++connect_calls_;
  state_ = socket_state::kConnecting;
  if (network_->on_connect) network_->on_connect(*this);
}

void FakeSocket::listen() {
  MaybeFail("listen");
  require(SocketProtocol::kTcp, "Listen");
  RequireClosed("Listen");
  CheckPort(local_port_, true);
  local_port_ = TakePort(local_port_);
  state_ = socket_state::kListening;
}

void FakeSocket::accept(long request_id) {
  MaybeFail("accept");
  require(SocketProtocol::kTcp, "Accept");
  RequireClosed("Accept");
  auto request = network_->pending_requests.find(request_id);
  if (request == network_->pending_requests.end()) {
    throw SocketError(socket_error::kInvalidOperation,
                      "No connection request " + std::to_string(request_id));
  }
  remote_host_ip_ = request->second;
  network_->pending_requests.erase(request);
  accepted_request_ = request_id;
  stream_.clear();
  state_ = socket_state::kConnected;
}

void FakeSocket::sendData(const Bytes& data) { send(0, data); }

void FakeSocket::sendDataVia(const InterfaceAddress& via, const Bytes& data) {
  require(SocketProtocol::kUdp, "SendData through an interface");
  send(via.index, data);
}

void FakeSocket::send(int interface_index, const Bytes& data) {
  MaybeFail("sendData");
  if (protocol_ == SocketProtocol::kUdp) {
    // As with the real socket, sending binds a closed socket.
    if (state_ == socket_state::kClosed) bind();
    if (!IsAddress(remote_host_)) {
      throw SocketError(socket_error::kHostNotFound, "Not an address: " + remote_host_);
    }
    CheckPort(remote_port_, false);
  } else if (state_ != socket_state::kConnected) {
    throw SocketError(socket_error::kInvalidOperation, "SendData needs a connected socket");
  }
  sent_.push_back({remote_host_, remote_port_, data, interface_index});
}

Bytes FakeSocket::getData(long max_bytes) {
  MaybeFail("getData");
  const auto take = [max_bytes](const Bytes& from) {
    const auto n =
        std::min<std::size_t>(from.size(), static_cast<std::size_t>(std::max(0L, max_bytes)));
    return Bytes(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n));
  };
  if (protocol_ == SocketProtocol::kUdp) {
    if (!datagram_) return {};
    Bytes data = take(*datagram_);
    datagram_.reset();
    return data;
  }
  Bytes data = take(stream_);
  stream_.erase(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(data.size()));
  return data;
}

void FakeSocket::close() {
  ++close_calls_;
  state_ = socket_state::kClosed;
  unwritten_ = 0;
  datagram_.reset();
  stream_.clear();
}

bool FakeSocket::DeliverDatagram(const Bytes& datagram, const std::string& sender,
                                 const InterfaceId& arrival) {
  if (protocol_ != SocketProtocol::kUdp || state_ != socket_state::kOpen) return false;
  std::optional<Bytes> outer = std::exchange(datagram_, datagram);
  remote_host_ip_ = sender;
  arrival_ = arrival;
  if (handlers_.data_arrival) handlers_.data_arrival(static_cast<long>(datagram.size()));
  datagram_ = std::move(outer);
  return true;
}

bool FakeSocket::DeliverStream(const Bytes& bytes) {
  if (protocol_ != SocketProtocol::kTcp || state_ != socket_state::kConnected) return false;
  stream_.insert(stream_.end(), bytes.begin(), bytes.end());
  if (handlers_.data_arrival) handlers_.data_arrival(static_cast<long>(stream_.size()));
  return true;
}

bool FakeSocket::CompleteConnect() {
  if (state_ != socket_state::kConnecting) return false;
  state_ = socket_state::kConnected;
  remote_host_ip_ = remote_host_;
  if (handlers_.connect) handlers_.connect();
  return true;
}

bool FakeSocket::RaiseError(int number, const std::string& description) {
  if (state_ != socket_state::kConnecting && state_ != socket_state::kConnected &&
      state_ != socket_state::kListening) {
    return false;
  }
  state_ = socket_state::kError;
  if (handlers_.error) handlers_.error(number, description);
  return true;
}

bool FakeSocket::PeerClose() {
  if (state_ != socket_state::kConnected) return false;
  state_ = socket_state::kPeerClosing;
  if (handlers_.close) handlers_.close();
  return true;
}

bool FakeSocket::RequestConnection(long request_id, const std::string& peer) {
  if (protocol_ != SocketProtocol::kTcp || state_ != socket_state::kListening) return false;
  const std::shared_ptr<FakeNetwork> network = network_;  // the handler may destroy this
  network->pending_requests[request_id] = peer;
  if (handlers_.connection_request) handlers_.connection_request(request_id);
  network->pending_requests.erase(request_id);
  return true;
}

std::unique_ptr<Socket> FakeSocketFactory::CreateSocket(SocketProtocol protocol,
                                                        const std::string& name) {
  auto socket = std::make_unique<OwnedFakeSocket>(protocol, name, network_, sockets_);
  auto held = std::find(held_.begin(), held_.end(), name);
  if (held != held_.end()) {
    held_.erase(held);
    socket->FailNext("bind", socket_error::kAddressInUse);
    socket->FailNext("listen", socket_error::kAddressInUse);
  }
  sockets_[name] = socket.get();
  return socket;
}

FakeSocket& FakeSocketFactory::socket(const std::string& name) const {
  auto it = sockets_.find(name);
  if (it == sockets_.end()) throw std::out_of_range("no socket named " + name);
  return *it->second;
}

FakeSocket* FakeSocketFactory::ListenerOn(int port) const {
  for (FakeSocket* socket : network_->sockets) {
    if (socket->protocol() == SocketProtocol::kTcp && socket->state() == socket_state::kListening &&
        socket->localPort() == port) {
      return socket;
    }
  }
  return nullptr;
}

}  // namespace lanthorn::testing
