#pragma once

#include "platform/bytes.h"

namespace lanthorn {

// The relay's connection as the COM port's receive event sees it.
class RelayConnection {
 public:
  virtual ~RelayConnection() = default;
  // The socket state code of the relay socket.
  virtual int RelayState() const = 0;
  // Sends to the connected client; throws SocketError when it cannot.
  virtual void SendToClient(const Bytes& data) = 0;
};

// The bridge's COM port as the relay's data arrival sees it.
class BridgePort {
 public:
  virtual ~BridgePort() = default;
  // Open for the bridge (a port open only for a probe of the search is not).
  virtual bool BridgeOpen() const = 0;
  // Throws SerialPortError when it cannot.
  virtual void WriteToPort(const Bytes& data) = 0;
};

}  // namespace lanthorn
