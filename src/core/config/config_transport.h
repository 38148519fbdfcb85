#pragma once

#include <functional>
#include <memory>
#include <string>

#include "config/board_state.h"
#include "config/config_messages.h"
#include "controls/controls.h"
#include "platform/platform.h"

namespace lanthorn {

// The configuration sockets: broadcasts requests to the modules on WinsockUDP, takes their
// answers there or from the direct-search relay on WinsockDirect(0), and hands each accepted
// answer to BoardAdd or BoardUpdate.
class ConfigTransport {
 public:
  ConfigTransport(Platform& platform, BoardState& state, CheckBox& chkDirect, TextBox& txtDirectIP);
  ConfigTransport(const ConfigTransport&) = delete;
  ConfigTransport& operator=(const ConfigTransport&) = delete;

  // Binds WinsockUDP to local port 5001 with the broadcast address as remote. Throws
  // SocketError when the port cannot be had.
  void Bind();
  // Sends one datagram to 255.255.255.255 port 1460. Throws SocketError.
  void Broadcast(const Bytes& message);
  // Starts connecting WinsockDirect(0) to DirectRelayHost port 1461. Throws SocketError.
  void OpenDirect();
  // Harmless when the direct connection is not open.
  void CloseDirect();
  // The relay host of the direct search, as the settings store holds it now.
  std::string DirectRelayHost() const;

  // Set by the owner; given the record buffer of an IMIN while searching and of a SETC
  // while saving.
  std::function<void(const RecordBuffer&)> boardAdd;
  std::function<void(const RecordBuffer&)> boardUpdate;

 private:
  void WinsockUDP_DataArrival(long bytes_total);
  void WinsockDirect_DataArrival(long bytes_total);
  void WinsockDirect_Error();
  // Hands an accepted answer on; anything else is ignored.
  void Dispatch(const Answer& answer);

  Platform& platform_;
  BoardState& state_;
  std::unique_ptr<Socket> WinsockUDP;
  std::unique_ptr<Socket> WinsockDirect;  // element 0, the only one ever connected
};

}  // namespace lanthorn
