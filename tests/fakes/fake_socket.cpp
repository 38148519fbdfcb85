#include "fake_socket.h"

#include <algorithm>
#include <stdexcept>

namespace lanthorn::testing {

namespace {

// The fake outlives nothing: a socket that the logic destroys must leave the factory.
class OwnedFakeSocket : public FakeSocket {
 public:
  OwnedFakeSocket(SocketProtocol protocol, std::string name,
                  std::map<std::string, FakeSocket*>& registry)
      : FakeSocket(protocol, std::move(name)), registry_(registry) {}
  ~OwnedFakeSocket() override {
    auto it = registry_.find(name());
    if (it != registry_.end() && it->second == this) registry_.erase(it);
  }

 private:
  std::map<std::string, FakeSocket*>& registry_;
};

}  // namespace

long FakeSocket::bytesReceived() const {
  if (protocol_ == SocketProtocol::Udp) return datagram_ ? static_cast<long>(datagram_->size()) : 0;
  return static_cast<long>(stream_.size());
}

void FakeSocket::maybeFail(const std::string& call) {
  auto it = failures_.find(call);
  if (it == failures_.end()) return;
  const int number = it->second;
  failures_.erase(it);
  throw SocketError(number, name_ + "." + call + " failed");
}

void FakeSocket::failNext(const std::string& call, int number) { failures_[call] = number; }

void FakeSocket::bind() {
  maybeFail("bind");
  if (state_ != socket_state::kClosed) {
    throw SocketError(socket_error::kInvalidOperation, "bind: socket not closed");
  }
  state_ = socket_state::kOpen;
}

void FakeSocket::connect() {
  maybeFail("connect");
  ++connect_calls_;
  state_ = socket_state::kConnecting;
}

void FakeSocket::listen() {
  maybeFail("listen");
  state_ = socket_state::kListening;
}

void FakeSocket::accept(long request_id) {
  maybeFail("accept");
  accepted_request_ = request_id;
  state_ = socket_state::kConnected;
}

void FakeSocket::sendData(const Bytes& data) {
  maybeFail("sendData");
  sent_.push_back({remote_host_, remote_port_, data});
}

Bytes FakeSocket::getData(long max_bytes) {
  maybeFail("getData");
  const auto take = [max_bytes](const Bytes& from) {
    const auto n =
        std::min<std::size_t>(from.size(), static_cast<std::size_t>(std::max(0L, max_bytes)));
    return Bytes(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n));
  };
  if (protocol_ == SocketProtocol::Udp) {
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
  stream_.clear();
}

void FakeSocket::deliverDatagram(const Bytes& datagram, const std::string& sender) {
  datagram_ = datagram;
  remote_host_ip_ = sender;
  if (handlers_.dataArrival) handlers_.dataArrival(static_cast<long>(datagram.size()));
  datagram_.reset();
}

void FakeSocket::deliverStream(const Bytes& bytes) {
  stream_.insert(stream_.end(), bytes.begin(), bytes.end());
  if (handlers_.dataArrival) handlers_.dataArrival(static_cast<long>(stream_.size()));
}

void FakeSocket::completeConnect() {
  state_ = socket_state::kConnected;
  if (handlers_.connect) handlers_.connect();
}

void FakeSocket::raiseError(int number, const std::string& description) {
  state_ = socket_state::kError;
  if (handlers_.error) handlers_.error(number, description);
}

void FakeSocket::peerClose() {
  state_ = socket_state::kPeerClosing;
  if (handlers_.close) handlers_.close();
}

void FakeSocket::requestConnection(long request_id) {
  if (handlers_.connectionRequest) handlers_.connectionRequest(request_id);
}

std::unique_ptr<Socket> FakeSocketFactory::createSocket(SocketProtocol protocol,
                                                        const std::string& name) {
  auto socket = std::make_unique<OwnedFakeSocket>(protocol, name, sockets_);
  auto held = std::find(held_.begin(), held_.end(), name);
  if (held != held_.end()) {
    held_.erase(held);
    socket->failNext("bind", socket_error::kAddressInUse);
    socket->failNext("listen", socket_error::kAddressInUse);
  }
  sockets_[name] = socket.get();
  return socket;
}

FakeSocket& FakeSocketFactory::socket(const std::string& name) const {
  auto it = sockets_.find(name);
  if (it == sockets_.end()) throw std::out_of_range("no socket named " + name);
  return *it->second;
}

}  // namespace lanthorn::testing
