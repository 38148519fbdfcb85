#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/network_interfaces.h"
#include "platform/socket.h"

namespace lanthorn::testing {

// The far end of one TCP connection, played by the test.
class TcpPeer {
 public:
  virtual ~TcpPeer() = default;
  virtual void send(const Bytes& bytes) = 0;
  // Everything received from our socket so far.
  virtual Bytes received() = 0;
  virtual void HangUp() = 0;
  // Ends the connection abortively (a reset).
  virtual void reset() = 0;
};

// A UDP socket on 127.0.0.1, played by the test.
class UdpPeer {
 public:
  virtual ~UdpPeer() = default;
  virtual int port() const = 0;
  virtual void SendTo(int port, const Bytes& datagram) = 0;
  // Every datagram received so far.
  virtual std::vector<Bytes> received() = 0;
};

// One socket implementation together with the network around it on 127.0.0.1, so that
// each contract case is written once for all implementations.
class SocketDriver {
 public:
  virtual ~SocketDriver() = default;
  virtual std::unique_ptr<Socket> create(SocketProtocol protocol) = 0;
  // A port where a peer accepts connections.
  virtual int AcceptingPort() = 0;
  // The peer end of the next connection accepted there; null when none came.
  virtual std::unique_ptr<TcpPeer> AcceptedPeer() = 0;
  // A port where nobody listens.
  virtual int RefusingPort() = 0;
  // A port that another program holds.
  virtual int PortHeldElsewhere(SocketProtocol protocol) = 0;
  // A client that connects to our socket listening on `port`.
  virtual std::unique_ptr<TcpPeer> ConnectTo(int port) = 0;
  virtual std::unique_ptr<UdpPeer> OpenUdpPeer() = 0;
  // The interface the UDP peer's datagrams come in on.
  virtual InterfaceId LoopbackInterface() = 0;
  // Lets the network run until `done` holds; false when it never does.
  virtual bool RunUntil(const std::function<bool()>& done) = 0;
  // Lets the network run a while, for checks that something does not happen.
  virtual void RunAWhile() = 0;
  // The loopback interface's address, to send out of.
  virtual InterfaceAddress LoopbackAddress() = 0;
};

std::unique_ptr<SocketDriver> MakeFakeSocketDriver();
std::unique_ptr<SocketDriver> MakeQtSocketDriver();

}  // namespace lanthorn::testing
