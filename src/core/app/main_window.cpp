#include "app/main_window.h"

#include <charconv>
#include <exception>

#include "app/show_info.h"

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

constexpr char kComPortApplication[] = "ZANTE";
constexpr char kComPortSection[] = "startup";
constexpr char kComPortKey[] = "ComPort";

constexpr int kNarrowWidthTwips = 9350;
constexpr int kClientHeightTwips = 7665;
constexpr int kPanelOffsetLeft = 8;
constexpr int kPanelOffsetTop = 24;

const std::array<const char*, 5> kScanPortCaptions = {"80", "8000", "8001", "8002", "Other"};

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

// A whole number in the 16-bit range, blanks around it allowed; 0 for anything else.
std::int16_t ParseComPort(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  const auto last = text.find_last_not_of(' ');
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  if (*begin == '+') ++begin;
  int value = 0;
  const auto [ptr, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || ptr != end || value < -32768 || value > 32767) return 0;
  return static_cast<std::int16_t>(value);
}

}  // namespace

std::string ProgramVersionText() {
  return std::to_string(LANTHORN_VERSION_MAJOR) + "." + std::to_string(LANTHORN_VERSION_MINOR);
}

frmNMCConf::frmNMCConf(Platform& platform, StatusWindowViewFactory statusWindowViews)
    : TabStrip1("TabStrip1", kTabs),
      platform_(platform),
      status_window_views_(std::move(statusWindowViews)),
      timer1_(platform.eventLoop.createTimer()),
      winsock1_(platform.sockets.createSocket(SocketProtocol::Udp, "Winsock1")),
      winsock2_(platform.sockets.createSocket(SocketProtocol::Tcp, "Winsock2")),
      transport_(platform, boards, fields.chkDirect, fields.txtDirectIP),
      editor_(fields, boards, platform.dialogs),
      save_(
          fields, boards, platform.dialogs,
          [this](const Bytes& message) { transport_.Broadcast(message); },
          [this] { ShowMsgWindow(); }),
      discovery_(
          fields, boards, transport_, platform.eventLoop, platform.dialogs,
          [this](int milliseconds) { Dly(milliseconds); },
          [this](const std::string& key) { editor_.ShowBoardSettings(key); }) {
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
  for (std::size_t i = 0; i < Check1.size(); ++i) {
    Check1[i] = std::make_unique<CheckBox>("Check1_" + std::to_string(i));
    Check1[i]->setCaption(kScanPortCaptions[i]);
  }
  Command7.setCaption("Lookup IP My IP");

  timer1_->setTickHandler([this] { timer1_->setEnabled(false); });
  transport_.boardAdd = [this](const RecordBuffer& record) { discovery_.BoardAdd(record); };
  transport_.boardUpdate = [this](const RecordBuffer& record) { save_.BoardUpdate(record); };
  TabStrip1.clicked.connect([this] { TabStrip1_Click(); });
  Command3.clicked.connect([this] { Command3_Click(); });
}

frmNMCConf::~frmNMCConf() = default;

void frmNMCConf::Load() {
  try {
    window.setCaption(kCaptionPrefix + ProgramVersionText());
    fields.ListBoards.addColumn("MAC Address");
    transport_.Bind();
    editor_.FillSelectionLists();
    boards.BoardSelected = kFalse;
    boards.OperationState = operation_state::kIdle;
    const Geometry& strip = TabStrip1.geometry();
    for (int n = 1; n <= kPanelCount; ++n) {
      Geometry placed = Panel(n).geometry();
      placed.left = strip.left + kPanelOffsetLeft;
      placed.top = strip.top + kPanelOffsetTop;
      Panel(n).setGeometry(placed);
    }
    CurrentPanel = 1;
    Panel(1).setVisible(true);
    fields.txtDirectIP.setVisible(true);
    Check1[0]->setValue(1);
    Geometry narrowed = window.geometry();
    narrowed.width = TwipsToPixels(kNarrowWidthTwips);
    window.setGeometry(narrowed);
    ReadStoredComPort();
    Geometry lookup = Command7.geometry();
    lookup.left = Text3_0.geometry().left;
    lookup.width = Text3_0.geometry().width;
    Command7.setGeometry(lookup);
    ScanAddress = winsock1_->remoteHost();
    WifiEthernetText();
  } catch (const std::exception&) {
    ShowPlainMessage(platform_.dialogs, kLoadError);
    Unload();
  }
}

void frmNMCConf::ReadStoredComPort() {
  SelectedComPort = ParseComPort(
      platform_.settings.getSetting(kComPortApplication, kComPortSection, kComPortKey));
  Text23.setText(std::to_string(SelectedComPort));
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
  winsock1_->close();
  winsock2_->close();
  Unload();
}

void frmNMCConf::Toolbar1_ButtonClick(const std::string& key) {
  try {
    if (key == "SearchBoard") {
      discovery_.SearchBoards();
    } else if (key == "SettingBoard") {
      save_.SaveBoardSettings();
    } else if (key == "Exit") {
      Unload();
    } else if (key == "Upload") {
      if (UploadFirmware) UploadFirmware();
    }
  } catch (const std::exception&) {
    // A toolbar action stops where it failed, without a message.
  }
}

void frmNMCConf::Dly(int dlytime) {
  timer1_->setInterval(dlytime);
  timer1_->setEnabled(true);
  while (timer1_->enabled()) platform_.eventLoop.waitForEvents();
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
  status_window_ = std::make_unique<frmState>(platform_, boards);
  status_window_->ShowMsg();
  std::unique_ptr<StatusWindowView> view = status_window_views_(*status_window_);
  status_window_->unload = [&view] { view->close(); };
  view->showModal();
}

}  // namespace lanthorn
