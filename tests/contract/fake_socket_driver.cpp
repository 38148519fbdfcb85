#include <deque>
#include <set>
#include <string>

#include "fake_network_interfaces.h"
#include "fake_socket.h"
#include "socket_driver.h"

namespace lanthorn::testing {

namespace {

constexpr int kAcceptingPort = 7001;
constexpr int kRefusingPort = 7002;
constexpr const char* kLoopbackHost = "127.0.0.1";
const InterfaceId kLoopbackInterface{"lo", 1};

// The fake sockets and a simulated loopback network: what a real network would do
// happens when the driver runs, never inside a call of the socket under test.
class FakeSocketDriver : public SocketDriver {
 public:
  std::unique_ptr<Socket> create(SocketProtocol protocol) override {
    const std::string name = "socket" + std::to_string(names_.size());
    names_.push_back(name);
    return factory_.CreateSocket(protocol, name);
  }

  int AcceptingPort() override { return kAcceptingPort; }

  std::unique_ptr<TcpPeer> AcceptedPeer() override {
    RunUntil([this] { return !accepted_.empty(); });
    if (accepted_.empty()) return nullptr;
    std::unique_ptr<TcpPeer> peer = std::move(accepted_.front());
    accepted_.pop_front();
    return peer;
  }

  int RefusingPort() override { return kRefusingPort; }

  int PortHeldElsewhere(SocketProtocol protocol) override {
    const int port = next_held_port_++;
    if (protocol == SocketProtocol::kTcp) {
      factory_.HoldTcpPort(port);
    } else {
      factory_.HoldUdpPort(port);
    }
    return port;
  }

  std::unique_ptr<TcpPeer> ConnectTo(int port) override {
    const long request_id = next_request_id_++;
    later([this, port, request_id] {
      if (FakeSocket* listener = factory_.ListenerOn(port)) {
        listener->RequestConnection(request_id, kLoopbackHost);
      }
    });
    return std::make_unique<Peer>(*this, [this, request_id]() -> FakeSocket* {
      for (FakeSocket* socket : sockets()) {
        if (socket->AcceptedRequest() == request_id) return socket;
      }
      return nullptr;
    });
  }

  std::unique_ptr<UdpPeer> OpenUdpPeer() override {
    return std::make_unique<Datagrams>(*this, next_udp_port_++);
  }

  InterfaceId LoopbackInterface() override { return kLoopbackInterface; }

  bool RunUntil(const std::function<bool()>& done) override {
    while (!done()) {
      if (!step()) return done();
    }
    return true;
  }

  void RunAWhile() override {
    while (step()) {
    }
  }

  InterfaceAddress LoopbackAddress() override { return Loopback(); }

 private:
  class Peer : public TcpPeer {
   public:
    Peer(FakeSocketDriver& driver, std::function<FakeSocket*()> socket)
        : driver_(driver), socket_(std::move(socket)) {}
    void send(const Bytes& bytes) override {
      driver_.later([socket = socket_, bytes] {
        if (FakeSocket* s = socket()) s->DeliverStream(bytes);
      });
    }
    Bytes received() override {
      Bytes all;
      if (FakeSocket* s = socket_()) {
        for (const SentData& piece : s->sent())
          all.insert(all.end(), piece.data.begin(), piece.data.end());
      }
      return all;
    }
    // The fake socket sees a hang-up and a reset alike, as the real one does.
    void HangUp() override {
      driver_.later([socket = socket_] {
        if (FakeSocket* s = socket()) s->PeerClose();
      });
    }
    void reset() override { HangUp(); }

   private:
    FakeSocketDriver& driver_;
    std::function<FakeSocket*()> socket_;
  };

  class Datagrams : public UdpPeer {
   public:
    Datagrams(FakeSocketDriver& driver, int port) : driver_(driver), port_(port) {}
    int port() const override { return port_; }
    void SendTo(int port, const Bytes& datagram) override {
      driver_.later([this, port, datagram] {
        for (FakeSocket* socket : driver_.sockets()) {
          if (socket->protocol() == SocketProtocol::kUdp &&
              socket->state() == socket_state::kOpen && socket->localPort() == port) {
            socket->DeliverDatagram(datagram, kLoopbackHost, kLoopbackInterface);
            return;
          }
        }
      });
    }
    std::vector<Bytes> received() override {
      std::vector<Bytes> all;
      for (FakeSocket* socket : driver_.sockets()) {
        for (const SentData& sent : socket->sent()) {
          if (socket->protocol() == SocketProtocol::kUdp && sent.remotePort == port_ &&
              sent.remoteHost == kLoopbackHost) {
            all.push_back(sent.data);
          }
        }
      }
      return all;
    }

   private:
    FakeSocketDriver& driver_;
    int port_;
  };

  std::vector<FakeSocket*> sockets() const {
    std::vector<FakeSocket*> live;
    for (const std::string& name : names_) {
      if (factory_.has(name)) live.push_back(&factory_.socket(name));
    }
    return live;
  }

  void later(std::function<void()> action) { pending_.push_back(std::move(action)); }

  // One thing the network does; false when it has nothing left to do.
  bool step() {
    for (FakeSocket* socket : sockets()) {
      if (socket->state() != socket_state::kConnecting || connecting_.count(socket) != 0) continue;
      // A connect resolves one step after it was made, as on a real network.
      connecting_.insert(socket);
      later([this, socket, name = socket->name()] {
        connecting_.erase(socket);
        if (!factory_.has(name) || &factory_.socket(name) != socket) return;
        if (socket->remotePort() == kAcceptingPort) {
          if (socket->CompleteConnect()) {
            accepted_.push_back(
                std::make_unique<Peer>(*this, [this, name, socket]() -> FakeSocket* {
                  return factory_.has(name) && &factory_.socket(name) == socket ? socket : nullptr;
                }));
          }
        } else if (socket->remotePort() == kRefusingPort) {
          socket->RaiseError(socket_error::kConnectionRefused, "Connection refused");
        }
      });
    }
    if (pending_.empty()) return false;
    std::function<void()> action = std::move(pending_.front());
    pending_.pop_front();
    action();
    return true;
  }

  FakeSocketFactory factory_;
  std::vector<std::string> names_;
  std::deque<std::function<void()>> pending_;
  std::set<FakeSocket*> connecting_;
  std::deque<std::unique_ptr<TcpPeer>> accepted_;
  long next_request_id_ = 1;
  int next_held_port_ = 7003;
  int next_udp_port_ = 7100;
};

}  // namespace

std::unique_ptr<SocketDriver> MakeFakeSocketDriver() {
  return std::make_unique<FakeSocketDriver>();
}

}  // namespace lanthorn::testing
