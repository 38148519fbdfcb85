#include "serial/tcp_relay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "common/show_info.h"
#include "controls/colors.h"
#include "platform/failures.h"

namespace lanthorn {

namespace {

constexpr char kRelayApplication[] = "TCP Relay";
constexpr char kRelaySection[] = "startup";
constexpr char kRelayPortKey[] = "LocalPort2";
constexpr char kStopListening[] = "Stop Listening";
constexpr char kListenFailed[] = "Could not listen on TCP port ";
constexpr char kPrivilegedPortHint[] =
    " On Linux, ports below 1024 (80 included) may only be opened with administrator "
    "rights; enter a port of 1024 or above, such as 8080.";
constexpr char kNoPortNumber[] = "The port box holds no port number from 1 to 65535.";
constexpr int kLowestUnprivilegedPort = 1024;

struct StateLook {
  const char* name;
  Rgb fore;
  Rgb back;
};

// Code 0's background is colour value 2: almost black, not black.
constexpr StateLook kStateLooks[] = {
    {"Socket Closed", kWhite, 0x020000},
    {"Socket Open", kBlack, kWhite},
    {"Listening", kBlack, kYellow},
    {"Connection Pending", kBlack, kBlue},
    {"Resolving Host", kBlack, kYellow},
    {"Host Resolved", kWhite, kBlue},
    {"Connecting", kBlack, kYellow},
    {"Connected", kBlack, kGreen},
    {"Peer is Closing Connection", kWhite, kRed},
    {"Socket Error", kYellow, kRed},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string WinsockStateDisplay(int WinsockState, TextBox& TxtBox) {
  if (WinsockState < 0 || WinsockState > 9) return {};
  const StateLook& look = kStateLooks[WinsockState];
  TxtBox.SetForeColor(look.fore);
  TxtBox.SetBackColor(look.back);
  return look.name;
}

double LeadingNumber(const std::string& text) {
  std::string number;
  bool seen_digit = false;
  bool seen_point = false;
  for (char c : text) {
    if (IsBlank(c)) continue;
    if ((c == '+' || c == '-') && number.empty()) {
      number += c;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      number += c;
      seen_digit = true;
    } else if (c == '.' && !seen_point) {
      number += c;
      seen_point = true;
    } else {
      break;
    }
  }
  if (!seen_digit) return 0;
  return std::nearbyint(std::stod(number));
}

TcpRelay::TcpRelay(WindowPlatform& platform, SerialRelay& relay, BrowserOpener& browser)
    : platform_(platform),
      relay_(relay),
      browser_(browser),
      Timer21(platform.event_loop.CreateTimer()) {
  Frame28.SetCaption("TCP Server");
  Command25_0.SetCaption("Listen");
  Command25_1.SetCaption("Close");
  Text24Label.SetCaption("Port");
  Text24_0.SetText("80");
  Text24_1.SetText("127.0.0.1");
  Text24_1.SetVisible(false);
  Label24.SetCaption("Double Click to Open Browser");
  Label24.SetForeColor(kBlue);

  Command25_0.clicked.connect([this] { Command25_Click(0); });
  Command25_1.clicked.connect([this] { Command25_Click(1); });
  Label24.double_clicked.connect([this] { Label24_DblClick(); });
  Timer21->SetTickHandler([this] { Timer21_Timer(); });
  Timer21->SetInterval(kRelistenMilliseconds);
  Timer21->SetEnabled(true);
}

void TcpRelay::Command25_Click(int index) {
  if (index == 0) {
    Listen(true);
    return;
  }
  Text24_0.SetBackColor(kRed);
  relay_.CloseRelay();
  RelayAutoListen = false;
}

void TcpRelay::Timer21_Timer() {
  if (relay_.RelayState() != socket_state::kConnected && RelayAutoListen) Listen(false);
}

void TcpRelay::Listen(bool by_user) {
  int port = 0;
  try {
    const double number = LeadingNumber(Text24_0.text());
    if (number < 0 || number > 65535) {
      throw SocketError(socket_error::kAddressNotAvailable, kNoPortNumber);
    }
    port = static_cast<int>(number);
    platform_.settings.SaveSetting(kRelayApplication, kRelaySection, kRelayPortKey,
                                   std::to_string(port));
    // Port 0 would listen where nobody, the browser label included, could find it.
    if (port == 0) throw SocketError(socket_error::kAddressNotAvailable, kNoPortNumber);
    relay_.Listen(port);
    platform_.event_loop.ProcessEvents();
  } catch (const std::exception& failure) {
    ReportUnexpected<SocketError, SettingsError>(platform_.diagnostics, "Listen", failure);
    relay_.CloseRelay();
    if (by_user) {
      std::string text = kListenFailed + Text24_0.text() + ". " + failure.what();
      if (text.back() != '.') text += '.';
      const auto* socket_failure = dynamic_cast<const SocketError*>(&failure);
      if (port > 0 && port < kLowestUnprivilegedPort && socket_failure != nullptr &&
          socket_failure->number() == socket_error::kAccessDenied) {
        text += kPrivilegedPortHint;
      }
      ShowPlainMessage(platform_.dialogs, text);
    }
    return;
  }
  if (relay_.RelayState() == socket_state::kListening) {
    Text24_0.SetBackColor(kYellow);
    Command25_1.SetCaption(kStopListening);
    Command25_1.SetEnabled(true);
  }
  RelayAutoListen = true;
  Timer21->SetEnabled(true);
}

void TcpRelay::RelayClientConnected(const std::string&) { Text24_0.SetBackColor(kGreen); }

void TcpRelay::RelayConnected() {
  Command25_1.SetEnabled(true);
  Text24_0.SetBackColor(kGreen);
}

// The relay has closed its socket by now.
void TcpRelay::RelaySocketFailed(int, const std::string&) { Text24_0.SetBackColor(kRed); }

void TcpRelay::Label24_DblClick() {
  browser_.OpenInBrowser(Text24_1.text() + ":" + Text24_0.text());
}

}  // namespace lanthorn
