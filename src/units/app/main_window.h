#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/window_services.h"
#include "config/board_state.h"
#include "config/module_configuration.h"
#include "config/status_window.h"
#include "controls/controls.h"
#include "engine/config_channel.h"
#include "engine/serial_relay.h"
#include "modules/modules_window.h"
#include "platform/window_platform.h"
#include "serial/com_port.h"
#include "serial/tcp_relay.h"
#include "tools/address_lookup.h"
#include "tools/browser_launcher.h"
#include "tools/server_scan.h"
#include "tools/wifi_listener.h"

namespace lanthorn {

inline constexpr char kCaptionPrefix[] = "ZANTE Network Utility   Ver ";
inline constexpr char kLoadError[] = "Error loading form. Make sure UDP port 5001 is open for use";
inline constexpr int kPanelCount = 7;

// The main window: start-up, the seven panels, "Exit", the toolbar dispatch and the shared
// delay. It composes the feature units and keeps only what several of them share.
class frmNMCConf : public Delay, public StatusWindowHost {
 public:
  frmNMCConf(WindowPlatform& platform, StatusWindowViewFactory status_window_views);
  ~frmNMCConf() override;
  frmNMCConf(const frmNMCConf&) = delete;
  frmNMCConf& operator=(const frmNMCConf&) = delete;

  // The Load event. On failure it shows the load error and ends the program.
  void Load();
  // Ends the program at once; nothing is saved.
  void Unload();
  void TabStrip1_Click();
  void Command3_Click();
  void Toolbar1_ButtonClick(const std::string& key);
  // Waits while handling events; nested calls restart the one timer and end together.
  void Dly(int dlytime) override;
  void WifiEthernetText();
  // Disables this window and shows the status window until the user closes it.
  void ShowMsgWindow() override;

  Frame& Panel(int n) { return *FrameTab.at(static_cast<std::size_t>(n)); }

  // --- State shared by the units ---
  BoardState boards;
  std::int16_t CurrentPanel = 0;

  // --- Controls of the window itself ---
  WindowState window{"frmNMCConf"};
  Label Picture1{"Picture1"};
  TabStrip TabStrip1;
  std::array<std::unique_ptr<Frame>, kPanelCount + 1> FrameTab;  // 1..7; 0 unused
  Button Command3{"Command3"};                                   // "Exit"
  // Panel 3.
  Label Label20{"Label20"};
  TextBox Text5{"Text5"};
  // Panels 5 and 6.
  Label Label21{"Label21"};
  Label Label22{"Label22"};

  // The process's configuration socket, shared by every module operation.
  ConfigChannel config_channel;

  // --- Feature units, each owning its controls, sockets and timers ---
  // First, so that every unit offering an address to open can be handed it.
  BrowserLauncher browser_launcher;
  ModuleConfiguration configuration;  // panel 1
  WifiListener wifi_listener;         // panel 2
  ComPort com_port;                   // panel 4, serial side
  TcpRelay tcp_relay;                 // panel 4, network side
  // The bridge's port and sockets, after the two units that hear its events.
  SerialRelay serial_relay;
  ServerScan server_scan;        // panel 7
  AddressLookup address_lookup;  // panel 7
  ModulesWindow modules;         // a window of its own, beside this one

 private:
  WindowPlatform& platform_;
  StatusWindowViewFactory status_window_views_;
  std::unique_ptr<Timer> Timer1;
  std::unique_ptr<frmState> status_window_;
};

// "1.0" for version 1.0.
std::string ProgramVersionText();

}  // namespace lanthorn
