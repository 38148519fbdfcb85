#include "app/main_window.h"

#include <exception>

#include "common/show_info.h"
#include "platform/failures.h"

namespace lanthorn {

namespace {

const std::vector<TabInfo> kTabs = {
    {"Ethernet Only", "Network", "Network", "Network Configuration"},
    {"Wifi Only", "Serial", "Serial", "Serial Configuration"},
    {"Wifi/Ethernet", "", "", ""},
    {"Serial", "", "", ""},
    {"ZigBee", "", "", ""},
    {"DashBox", "", "", ""},
    {"Network", "", "", ""},
};

constexpr int kNarrowWidthTwips = 9350;
constexpr int kClientHeightTwips = 7665;
constexpr int kPanelOffsetLeft = 8;
constexpr int kPanelOffsetTop = 24;

const char* const kWifiEthernetPieces[] = {
    "This step assumes that you have already completed Step1 and that the ZANTE is now "
    "connected to your network.",
    " If you have not done so, then refer to the manual for instructions.\r\n\r\n",
    "If the ZANTE is now connected to the network, you may search for its IP address by "
    "following these steps:\r\n\r\n",
    "1) Select the \"Network\" tab and enter any address from your local network.\r\n\r\n",
    "2) Check \"Port 8000\" only.\r\n\r\n",
    "3) Click \"Search\" \r\n\r\n",
    "4) Once the ZANTE IP has been dicovered, double click the IP address (blue text) to open "
    "the ZANTE setup in a browser.\r\n\r\n",
};

Geometry TwipsGeometry(int left, int top, int width, int height) {
  return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

}  // namespace

std::string ProgramVersionText() {
  return std::to_string(LANTHORN_VERSION_MAJOR) + "." + std::to_string(LANTHORN_VERSION_MINOR);
}

frmNMCConf::frmNMCConf(WindowPlatform& platform, StatusWindowViewFactory status_window_views)
    : TabStrip1("TabStrip1", kTabs),
      config_channel(platform.sockets, platform.interfaces, platform.diagnostics),
      browser_launcher(platform),
      configuration(platform, boards, config_channel, *this, *this),
      wifi_listener(platform, browser_launcher),
      com_port(platform, *this, serial_relay, window),
      tcp_relay(platform, serial_relay, browser_launcher),
      serial_relay(platform.serial_ports, platform.sockets, com_port, tcp_relay),
      server_scan(platform, browser_launcher),
      address_lookup(platform),
      modules(boards, platform, config_channel),
      platform_(platform),
      status_window_views_(std::move(status_window_views)),
      Timer1(platform.event_loop.CreateTimer()) {
  window.SetGeometry({0, 0, TwipsToPixels(15165), TwipsToPixels(kClientHeightTwips)});
  Picture1.SetGeometry(TwipsGeometry(0, 0, 9495, 615));
  TabStrip1.SetGeometry(TwipsGeometry(120, 720, 9015, 6240));
  Command3.SetCaption("Exit");
  Command3.SetGeometry(TwipsGeometry(7680, 7200, 1335, 375));
  for (int n = 1; n <= kPanelCount; ++n) {
    FrameTab[static_cast<std::size_t>(n)] =
        std::make_unique<Frame>("FrameTab_" + std::to_string(n));
    Panel(n).SetVisible(false);  // all panels are hidden until start-up shows one
  }
  Label20.SetCaption("Combination Wifi/Ethernet Option");
  Label21.SetCaption("zigbee");
  Label22.SetCaption("dashbox");

  Timer1->SetTickHandler([this] { Timer1->SetEnabled(false); });
  TabStrip1.clicked.connect([this] { TabStrip1_Click(); });
  configuration.fields.Label25.double_clicked.connect(
      [this] { browser_launcher.OpenInBrowser(configuration.fields.txtIP.text()); });
  configuration.fields.txtIP.double_clicked.connect([this] { browser_launcher.txtIP_DblClick(); });
  Command3.clicked.connect([this] { Command3_Click(); });
}

frmNMCConf::~frmNMCConf() = default;

void frmNMCConf::Load() {
  try {
    window.SetCaption(kCaptionPrefix + ProgramVersionText());
    configuration.Load();
    boards.BoardSelected = kFalse;
    boards.ReturnToIdle();
    const Geometry& strip = TabStrip1.geometry();
    for (int n = 1; n <= kPanelCount; ++n) {
      Geometry placed = Panel(n).geometry();
      placed.left = strip.left + kPanelOffsetLeft;
      placed.top = strip.top + kPanelOffsetTop;
      Panel(n).SetGeometry(placed);
    }
    CurrentPanel = 1;
    Panel(1).SetVisible(true);
    configuration.ShowDirectAddress();
    server_scan.Load();
    Geometry narrowed = window.geometry();
    narrowed.width = TwipsToPixels(kNarrowWidthTwips);
    window.SetGeometry(narrowed);
    com_port.ReadStoredComPort();
    address_lookup.AlignUnder(server_scan.Text3_0);
    WifiEthernetText();
  } catch (const std::exception& failure) {
    ReportUnexpected<SocketError, SerialPortError, SettingsError>(platform_.diagnostics, "Load",
                                                                  failure);
    ShowPlainMessage(platform_.dialogs, kLoadError);
    Unload();
  }
}

void frmNMCConf::Unload() { platform_.event_loop.EndProgram(); }

void frmNMCConf::TabStrip1_Click() {
  const int n = TabStrip1.SelectedIndex();
  if (n == CurrentPanel) return;
  Panel(n).SetVisible(true);
  Panel(CurrentPanel).SetVisible(false);
  CurrentPanel = static_cast<std::int16_t>(n);
}

void frmNMCConf::Command3_Click() {
  wifi_listener.Close();
  server_scan.Close();
  Unload();
}

void frmNMCConf::Toolbar1_ButtonClick(const std::string& key) {
  try {
    if (key == "SearchBoard") {
      configuration.SearchBoards();
    } else if (key == "SettingBoard") {
      configuration.SaveBoardSettings();
    } else if (key == "Exit") {
      Unload();
    } else if (key == "Upload") {
      configuration.UploadFirmware();
    }
  } catch (const std::exception& failure) {
    // A toolbar action stops where it failed, without a message.
    ReportUnexpected<SocketError, FileError>(platform_.diagnostics, "Toolbar1_ButtonClick",
                                             failure);
  }
}

void frmNMCConf::Dly(int dlytime) {
  Timer1->SetInterval(dlytime);
  Timer1->SetEnabled(true);
  while (Timer1->enabled()) platform_.event_loop.WaitForEvents();
}

void frmNMCConf::WifiEthernetText() {
  std::string text;
  for (const char* piece : kWifiEthernetPieces) text += piece;
  Text5.SetText(text);
}

void frmNMCConf::ShowMsgWindow() {
  window.SetEnabled(false);
  // However the status window ends, even by an error, this window is usable again.
  struct Reenable {
    frmNMCConf& owner;
    ~Reenable() {
      owner.status_window_.reset();
      owner.window.SetEnabled(true);
    }
  } reenable{*this};
  status_window_ = std::make_unique<frmState>(platform_, boards, configuration.firmware_transfer());
  status_window_->ShowMsg();
  std::unique_ptr<StatusWindowView> view = status_window_views_(*status_window_);
  view->ShowModal();
}

}  // namespace lanthorn
