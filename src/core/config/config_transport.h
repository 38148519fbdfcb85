#pragma once

#include <memory>
#include <string>

#include "config/board_state.h"
#include "config/config_messages.h"
#include "controls/controls.h"
#include "engine/config_channel.h"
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

// The window's side of the configuration channel: broadcasts its requests there, takes the
// answers from the channel or from the direct-search relay on WinsockDirect(0), and hands
// each one its operation state accepts to BoardAdd or BoardUpdate.
class ConfigTransport : public ConfigSender {
 public:
  ConfigTransport(Platform& platform, BoardState& state, ConfigChannel& channel,
                  ConfigAnswers& answers);
  ConfigTransport(const ConfigTransport&) = delete;
  ConfigTransport& operator=(const ConfigTransport&) = delete;

  // Binds the channel's port 5001. Throws SocketError when the port cannot be had.
  void Bind();
  // The message to every network (ConfigChannel::Send). Throws SocketError.
  void Broadcast(const Bytes& message) override;
  // Starts connecting WinsockDirect(0) to DirectRelayHost port 1461. Throws SocketError.
  void OpenDirect();
  // Harmless when the direct connection is not open.
  void CloseDirect();
  // The relay host of the direct search, as the settings store holds it now.
  std::string DirectRelayHost() const;

 private:
  void WinsockDirect_DataArrival(long bytes_total);
  void WinsockDirect_Error();
  void Accept(const ConfigArrival& arrival);

  Platform& platform_;
  BoardState& state_;
  ConfigChannel& channel_;
  ConfigAnswers& answers_;
  std::unique_ptr<ConfigChannel::Waiter> imin_waiter_;
  std::unique_ptr<ConfigChannel::Waiter> setc_waiter_;
  std::unique_ptr<Socket> WinsockDirect;  // element 0, the only one ever connected
};

}  // namespace lanthorn
