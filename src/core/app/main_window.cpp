#include "app/main_window.h"

#include <exception>

#include "common/failures.h"
#include "common/show_info.h"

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

frmNMCConf::frmNMCConf(WindowPlatform& platform, StatusWindowViewFactory statusWindowViews)
    : TabStrip1("TabStrip1", kTabs),
      configChannel(platform.sockets, platform.interfaces, platform.diagnostics),
      browserLauncher(platform),
      configuration(platform, boards, configChannel, *this, *this),
      wifiListener(platform, browserLauncher),
      comPort(platform, *this, serialRelay, window),
      tcpRelay(platform, serialRelay, browserLauncher),
      serialRelay(platform.serialPorts, platform.sockets, comPort, tcpRelay),
      serverScan(platform, browserLauncher),
      addressLookup(platform),
      modules(boards, platform, configChannel),
      platform_(platform),
      status_window_views_(std::move(statusWindowViews)),
      Timer1(platform.eventLoop.createTimer()) {
  window.setGeometry({0, 0, TwipsToPixels(15165), TwipsToPixels(kClientHeightTwips)});
  Picture1.setGeometry(TwipsGeometry(0, 0, 9495, 615));
  TabStrip1.setGeometry(TwipsGeometry(120, 720, 9015, 6240));
  Command3.setCaption("Exit");
  Command3.setGeometry(TwipsGeometry(7680, 7200, 1335, 375));
  for (int n = 1; n <= kPanelCount; ++n) {
    FrameTab[static_cast<std::size_t>(n)] =
        std::make_unique<Frame>("FrameTab_" + std::to_string(n));
    Panel(n).setVisible(false);  // all panels are hidden until start-up shows one
  }
  Label20.setCaption("Combination Wifi/Ethernet Option");
  Label21.setCaption("zigbee");
  Label22.setCaption("dashbox");

  Timer1->setTickHandler([this] { Timer1->setEnabled(false); });
  TabStrip1.clicked.connect([this] { TabStrip1_Click(); });
  configuration.fields.Label25.doubleClicked.connect(
      [this] { browserLauncher.OpenInBrowser(configuration.fields.txtIP.text()); });
  configuration.fields.txtIP.doubleClicked.connect([this] { browserLauncher.txtIP_DblClick(); });
  Command3.clicked.connect([this] { Command3_Click(); });
}

frmNMCConf::~frmNMCConf() = default;

void frmNMCConf::Load() {
  try {
    window.setCaption(kCaptionPrefix + ProgramVersionText());
    configuration.Load();
    boards.BoardSelected = kFalse;
    boards.ReturnToIdle();
    const Geometry& strip = TabStrip1.geometry();
    for (int n = 1; n <= kPanelCount; ++n) {
      Geometry placed = Panel(n).geometry();
      placed.left = strip.left + kPanelOffsetLeft;
      placed.top = strip.top + kPanelOffsetTop;
      Panel(n).setGeometry(placed);
    }
    CurrentPanel = 1;
    Panel(1).setVisible(true);
    configuration.ShowDirectAddress();
    serverScan.Load();
    Geometry narrowed = window.geometry();
    narrowed.width = TwipsToPixels(kNarrowWidthTwips);
    window.setGeometry(narrowed);
    comPort.ReadStoredComPort();
    addressLookup.AlignUnder(serverScan.Text3_0);
    WifiEthernetText();
  } catch (const std::exception& failure) {
    ReportUnexpected<SocketError, SerialPortError, SettingsError>(platform_.diagnostics, "Load",
                                                                  failure);
    ShowPlainMessage(platform_.dialogs, kLoadError);
    Unload();
  }
}

void frmNMCConf::Unload() { platform_.eventLoop.endProgram(); }

void frmNMCConf::TabStrip1_Click() {
  const int n = TabStrip1.selectedIndex();
  if (n == CurrentPanel) return;
  Panel(n).setVisible(true);
  Panel(CurrentPanel).setVisible(false);
  CurrentPanel = static_cast<std::int16_t>(n);
}

void frmNMCConf::Command3_Click() {
  wifiListener.Close();
  serverScan.Close();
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
  Timer1->setInterval(dlytime);
  Timer1->setEnabled(true);
  while (Timer1->enabled()) platform_.eventLoop.waitForEvents();
}

void frmNMCConf::WifiEthernetText() {
  std::string text;
  for (const char* piece : kWifiEthernetPieces) text += piece;
  Text5.setText(text);
}

void frmNMCConf::ShowMsgWindow() {
  window.setEnabled(false);
  // However the status window ends, even by an error, this window is usable again.
  struct Reenable {
    frmNMCConf& owner;
    ~Reenable() {
      owner.status_window_.reset();
      owner.window.setEnabled(true);
    }
  } reenable{*this};
  status_window_ = std::make_unique<frmState>(platform_, boards, configuration.firmwareTransfer());
  status_window_->ShowMsg();
  std::unique_ptr<StatusWindowView> view = status_window_views_(*status_window_);
  view->showModal();
}

}  // namespace lanthorn
