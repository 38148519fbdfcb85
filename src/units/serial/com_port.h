#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/window_services.h"
#include "controls/controls.h"
#include "engine/serial_relay.h"
#include "platform/window_platform.h"

namespace lanthorn {

// Panel 4's serial side: finding the COM ports that open, the user's pick (remembered
// between runs), and opening the relay's port for the bridge.
class ComPort : public SerialPortEvents {
 public:
  // `relay` is only used once built; the main window builds it after this unit.
  ComPort(WindowPlatform& platform, Delay& delay, SerialRelay& relay, WindowState& window);
  ComPort(const ComPort&) = delete;
  ComPort& operator=(const ComPort&) = delete;

  // Start-up: the port picked in an earlier run, 0 when none.
  void ReadStoredComPort();

  bool TestPort(std::int16_t PortNumb);
  void FindPort();
  bool OpenCOM();
  void Command28_Click();
  void List23_Click(int index);
  void Command20_Click(int index);

  void RelayPortLost(const SerialPortError& failure) override;

  Frame Frame27{"Frame27"};
  Label Label9{"Label9"};
  Button Command20_0{"Command20_0"};  // "Open"
  Button Command20_1{"Command20_1"};  // "Close"
  Button Command28{"Command28"};      // "Find COM Ports"
  ListView List23{"List23"};
  Label Text23Label{"Text23Label"};  // "Port"
  TextBox Text23{"Text23"};
  ListView List24{"List24"};  // the hint line, off the visible part of the window

  std::int16_t SelectedComPort = 0;
  std::array<std::int16_t, kComPortCount> FoundPorts{};
  std::int16_t FoundPortCount = 0;

 private:
  // Gives USB adapters, which the system's numbering does not reach, free COM numbers.
  void MapNewAdapters();
  void SearchAndList();

  WindowPlatform& platform_;
  Delay& delay_;
  SerialRelay& relay_;
  WindowState& window_;
  std::int16_t open_port_ = 0;
  // Devices a probe of the last search was refused access to.
  std::vector<std::string> refused_;
  // Why the last search could not store the COM numbers it gave new USB adapters.
  std::optional<std::string> unstored_adapters_;
};

}  // namespace lanthorn
