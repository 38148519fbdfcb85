#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "config/board_discovery.h"
#include "config/board_state.h"
#include "config/config_transport.h"
#include "config/settings_editor.h"
#include "config/settings_fields.h"
#include "config/settings_save.h"
#include "config/status_window.h"
#include "controls/controls.h"
#include "platform/platform.h"

namespace lanthorn {

inline constexpr char kCaptionPrefix[] = "ZANTE Network Utility   Ver ";
inline constexpr char kLoadError[] = "Error loading form. Make sure UDP port 5001 is open for use";
inline constexpr int kPanelCount = 7;

// The main window: start-up, the seven panels, "Exit", the toolbar dispatch and the shared
// delay. It owns every socket and timer of the program and the units that work with them.
class frmNMCConf {
 public:
  frmNMCConf(Platform& platform, StatusWindowViewFactory statusWindowViews);
  ~frmNMCConf();

  // The Load event. On failure it shows the load error and ends the program.
  void Load();
  // Ends the program at once; nothing is saved.
  void Unload();
  void TabStrip1_Click();
  void Command3_Click();
  void Toolbar1_ButtonClick(const std::string& key);
  // Waits while handling events; nested calls restart the one timer and end together.
  void Dly(int dlytime);
  void WifiEthernetText();
  // Disables this window and shows the status window until the user closes it.
  void ShowMsgWindow();

  // --- State ---
  BoardState boards;
  std::int16_t CurrentPanel = 0;
  std::int16_t SelectedComPort = 0;
  std::string ScanAddress;

  // --- Controls ---
  WindowState window{"frmNMCConf"};
  Label Picture1{"Picture1"};
  TabStrip TabStrip1;
  std::array<std::unique_ptr<Frame>, kPanelCount + 1> FrameTab;  // 1..7; 0 unused
  Button Command3{"Command3"};                                   // "Exit"
  SettingsFields fields;
  // Panel 3.
  Label Label20{"Label20"};
  TextBox Text5{"Text5"};
  // Panels 5 and 6.
  Label Label21{"Label21"};
  Label Label22{"Label22"};
  // Panel 4: the remembered COM port.
  TextBox Text23{"Text23"};
  // Panel 7: server scan ports and the address box.
  std::array<std::unique_ptr<CheckBox>, 5> Check1;
  TextBox Text3_0{"Text3_0"};
  Button Command7{"Command7"};

  Frame& Panel(int n) { return *FrameTab.at(static_cast<std::size_t>(n)); }
  Timer& Timer1() { return *timer1_; }

  // Seams for actions that arrive with later work.
  std::function<void()> UploadFirmware;

  ConfigTransport& transport() { return transport_; }
  SettingsEditor& editor() { return editor_; }
  SettingsSave& save() { return save_; }
  BoardDiscovery& discovery() { return discovery_; }
  // The status window while it is open; null otherwise.
  frmState* statusWindow() { return status_window_.get(); }

 private:
  void ReadStoredComPort();

  Platform& platform_;
  StatusWindowViewFactory status_window_views_;
  std::unique_ptr<Timer> timer1_;
  std::unique_ptr<Socket> winsock1_;
  std::unique_ptr<Socket> winsock2_;
  ConfigTransport transport_;
  SettingsEditor editor_;
  SettingsSave save_;
  BoardDiscovery discovery_;
  std::unique_ptr<frmState> status_window_;
};

// "1.0" for version 1.0.
std::string ProgramVersionText();

}  // namespace lanthorn
