#pragma once

#include <memory>
#include <string>

#include "engine/config_channel.h"
#include "platform/window_platform.h"

namespace lanthorn {

// The direct search: takes an answer from the relay host on WinsockDirect(0) and hands it
// to the configuration channel's waiting operations, as if it had come by broadcast.
class ConfigTransport {
 public:
  ConfigTransport(WindowPlatform& platform, ConfigChannel& channel);
  ConfigTransport(const ConfigTransport&) = delete;
  ConfigTransport& operator=(const ConfigTransport&) = delete;

  // Starts connecting WinsockDirect(0) to DirectRelayHost port 1461. Throws SocketError.
  void OpenDirect();
  // Harmless when the direct connection is not open.
  void CloseDirect();
  // The relay host of the direct search, as the settings store holds it now.
  std::string DirectRelayHost() const;

 private:
  void WinsockDirect_DataArrival(long bytes_total);
  void WinsockDirect_Error();

  WindowPlatform& platform_;
  ConfigChannel& channel_;
  std::unique_ptr<Socket> WinsockDirect;  // element 0, the only one ever connected
};

}  // namespace lanthorn
