#pragma once

#include <memory>
#include <string>

#include "config/board_state.h"
#include "config/config_messages.h"
#include "controls/controls.h"
#include "platform/platform.h"

namespace lanthorn {

// Where the transport hands the answers it accepts.
class ConfigAnswers {
 public:
  virtual ~ConfigAnswers() = default;
  // An IMIN's record buffer, taken while searching.
  virtual void BoardAdd(const RecordBuffer& record) = 0;
  // A SETC's record buffer, taken while saving.
  virtual void BoardUpdate(const RecordBuffer& record) = 0;
};

// Sends a configuration message to every module.
class ConfigSender {
 public:
  virtual ~ConfigSender() = default;
  // The message to the modules of every network. Throws SocketError when it cannot be sent.
  virtual void Broadcast(const Bytes& message) = 0;
};

// The configuration sockets: broadcasts requests to the modules on WinsockUDP, takes their
// answers there or from the direct-search relay on WinsockDirect(0), and hands each accepted
// answer to BoardAdd or BoardUpdate.
class ConfigTransport : public ConfigSender {
 public:
  ConfigTransport(Platform& platform, BoardState& state, ConfigAnswers& answers);
  ConfigTransport(const ConfigTransport&) = delete;
  ConfigTransport& operator=(const ConfigTransport&) = delete;

  // Binds WinsockUDP to local port 5001 with the broadcast address as remote. Throws
  // SocketError when the port cannot be had.
  void Bind();
  // Sends the message to 255.255.255.255 port 1460. With one network (or none that can
  // broadcast) that is one datagram, sent where the system routes it; with several, one
  // datagram out of each up IPv4 interface that can broadcast, from its address, so that
  // the modules of every network hear it. Throws SocketError when not one went out.
  void Broadcast(const Bytes& message) override;
  // Starts connecting WinsockDirect(0) to DirectRelayHost port 1461. Throws SocketError.
  void OpenDirect();
  // Harmless when the direct connection is not open.
  void CloseDirect();
  // The relay host of the direct search, as the settings store holds it now.
  std::string DirectRelayHost() const;

 private:
  void WinsockUDP_DataArrival(long bytes_total);
  void WinsockDirect_DataArrival(long bytes_total);
  void WinsockDirect_Error();
  // Hands an accepted answer on; anything else is ignored.
  void Dispatch(const Answer& answer);

  Platform& platform_;
  BoardState& state_;
  ConfigAnswers& answers_;
  std::unique_ptr<Socket> WinsockUDP;
  std::unique_ptr<Socket> WinsockDirect;  // element 0, the only one ever connected
};

}  // namespace lanthorn
