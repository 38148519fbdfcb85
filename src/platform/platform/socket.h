#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/bytes.h"
#include "platform/network_interfaces.h"

namespace lanthorn {

enum class SocketProtocol { kTcp, kUdp };

// State codes of a socket, as the callers test them.
namespace socket_state {
inline constexpr int kClosed = 0;
inline constexpr int kOpen = 1;
inline constexpr int kListening = 2;
inline constexpr int kConnectionPending = 3;
inline constexpr int kResolvingHost = 4;
inline constexpr int kHostResolved = 5;
inline constexpr int kConnecting = 6;
inline constexpr int kConnected = 7;
inline constexpr int kPeerClosing = 8;
inline constexpr int kError = 9;
}  // namespace socket_state

// Error numbers carried by SocketError and the Error event.
namespace socket_error {
inline constexpr int kInvalidOperation = 40020;  // call not valid in the current state
inline constexpr int kAccessDenied = 10013;      // e.g. a privileged port
inline constexpr int kAddressInUse = 10048;
inline constexpr int kAddressNotAvailable = 10049;
inline constexpr int kNetworkUnreachable = 10051;
inline constexpr int kConnectionReset = 10054;
inline constexpr int kTimedOut = 10060;
inline constexpr int kConnectionRefused = 10061;
inline constexpr int kHostNotFound = 11001;
inline constexpr int kOther = 40006;
}  // namespace socket_error

// A failed socket call.
class SocketError : public std::runtime_error {
 public:
  SocketError(int number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// Events of a socket. Unset handlers are not called.
struct SocketHandlers {
  std::function<void(long bytes_total)> data_arrival;
  std::function<void()> connect;
  std::function<void(long request_id)> connection_request;
  std::function<void()> close;
  std::function<void(int number, const std::string& description)> error;
};

// One UDP or TCP socket with the properties, calls and events the program relies on.
// Calls that fail throw SocketError.
class Socket {
 public:
  virtual ~Socket() = default;

  virtual void SetHandlers(SocketHandlers handlers) = 0;

  virtual SocketProtocol protocol() const = 0;
  // Only while closed.
  virtual void setProtocol(SocketProtocol protocol) = 0;

  virtual int localPort() const = 0;
  virtual void setLocalPort(int port) = 0;
  virtual std::string remoteHost() const = 0;
  virtual void setRemoteHost(const std::string& host) = 0;
  virtual int remotePort() const = 0;
  virtual void setRemotePort(int port) = 0;
  // Sender of the last datagram read; empty before any.
  virtual std::string remoteHostIP() const = 0;
  // UDP: the PC's interface the last datagram read came in on; unknown before any, and
  // where the system does not tell.
  virtual InterfaceId ArrivalInterface() const = 0;
  // UDP: datagrams that came for this socket since it was bound but were lost before the
  // program read them (a receive buffer was full); 0 where nothing tells.
  virtual std::uint64_t DatagramsLost() const = 0;
  virtual int state() const = 0;
  virtual long bytesReceived() const = 0;
  // TCP: bytes handed to SendData that have not yet gone out to the network.
  virtual long bytesToWrite() const = 0;

  // UDP: bind to the local port; a port held elsewhere fails.
  virtual void bind() = 0;
  // TCP: start connecting to the remote host and port; returns at once.
  virtual void connect() = 0;
  // TCP: listen on the local port; a port held elsewhere fails.
  virtual void listen() = 0;
  // TCP: take the connection of a ConnectionRequest into this closed socket.
  virtual void accept(long request_id) = 0;
  // UDP: one datagram to the remote host and port. TCP: bytes on the connection.
  virtual void sendData(const Bytes& data) = 0;
  // UDP: as SendData, but out of this interface, from its address. Lets a broadcast reach
  // each of the PC's networks.
  virtual void sendDataVia(const InterfaceAddress& via, const Bytes& data) = 0;
  // At most max_bytes of what is waiting; for UDP the rest of that datagram is lost.
  virtual Bytes getData(long max_bytes) = 0;
  // Harmless on a closed socket.
  virtual void close() = 0;
};

class SocketFactory {
 public:
  virtual ~SocketFactory() = default;
  // `name` is the socket's name in the program; it helps tests and diagnostics.
  virtual std::unique_ptr<Socket> CreateSocket(SocketProtocol protocol,
                                               const std::string& name) = 0;
};

}  // namespace lanthorn
