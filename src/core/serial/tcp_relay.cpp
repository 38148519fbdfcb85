#include "serial/tcp_relay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "common/show_info.h"
#include "controls/colors.h"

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
  TxtBox.setForeColor(look.fore);
  TxtBox.setBackColor(look.back);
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

TcpRelay::TcpRelay(Platform& platform, BridgePort& port, BrowserOpener& browser)
    : platform_(platform),
      port_(port),
      browser_(browser),
      Winsock3(platform.sockets.createSocket(SocketProtocol::Tcp, "Winsock3")),
      Timer21(platform.eventLoop.createTimer()) {
  Frame28.setCaption("TCP Server");
  Command25_0.setCaption("Listen");
  Command25_1.setCaption("Close");
  Text24Label.setCaption("Port");
  Text24_0.setText("80");
  Text24_1.setText("127.0.0.1");
  Text24_1.setVisible(false);
  Label24.setCaption("Double Click to Open Browser");
  Label24.setForeColor(kBlue);

  Command25_0.clicked.connect([this] { Command25_Click(0); });
  Command25_1.clicked.connect([this] { Command25_Click(1); });
  Label24.doubleClicked.connect([this] { Label24_DblClick(); });
  SocketHandlers handlers;
  handlers.connectionRequest = [this](long id) { Winsock3_ConnectionRequest(id); };
  handlers.connect = [this] { Winsock3_Connect(); };
  handlers.dataArrival = [this](long total) { Winsock3_DataArrival(total); };
  handlers.error = [this](int, const std::string&) { Winsock3_Error(); };
  Winsock3->setHandlers(std::move(handlers));
  Timer21->setTickHandler([this] { Timer21_Timer(); });
  Timer21->setInterval(kRelistenMilliseconds);
  Timer21->setEnabled(true);
}

TcpRelay::~TcpRelay() { Winsock3->setHandlers({}); }

void TcpRelay::Command25_Click(int index) {
  if (index == 0) {
    Listen(true);
    return;
  }
  Text24_0.setBackColor(kRed);
  Winsock3->close();
  RelayAutoListen = false;
}

void TcpRelay::Timer21_Timer() {
  if (Winsock3->state() != socket_state::kConnected && RelayAutoListen) Listen(false);
}

void TcpRelay::Listen(bool by_user) {
  int port = 0;
  try {
    Winsock3->close();
    Winsock3->setProtocol(SocketProtocol::Tcp);
    const double number = LeadingNumber(Text24_0.text());
    if (number < 0 || number > 65535) {
      throw SocketError(socket_error::kAddressNotAvailable, kNoPortNumber);
    }
    port = static_cast<int>(number);
    Winsock3->setLocalPort(port);
    platform_.settings.saveSetting(kRelayApplication, kRelaySection, kRelayPortKey,
                                   std::to_string(Winsock3->localPort()));
    // Port 0 would listen where nobody, the browser label included, could find it.
    if (port == 0) throw SocketError(socket_error::kAddressNotAvailable, kNoPortNumber);
    Winsock3->listen();
    platform_.eventLoop.processEvents();
  } catch (const std::exception& failure) {
    Winsock3->close();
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
  if (Winsock3->state() == socket_state::kListening) {
    Text24_0.setBackColor(kYellow);
    Command25_1.setCaption(kStopListening);
    Command25_1.setEnabled(true);
  }
  RelayAutoListen = true;
  Timer21->setEnabled(true);
}

void TcpRelay::Winsock3_ConnectionRequest(long request_id) {
  try {
    if (Winsock3->state() != socket_state::kClosed) Winsock3->close();
    Winsock3->accept(request_id);
    Text24_0.setBackColor(kGreen);
  } catch (const std::exception&) {
    // The client is turned away; the next tick listens again.
  }
}

void TcpRelay::Winsock3_Connect() {
  Command25_1.setEnabled(true);
  Text24_0.setBackColor(kGreen);
}

void TcpRelay::Winsock3_DataArrival(long bytes_total) {
  Bytes data;
  try {
    data = Winsock3->getData(std::max(bytes_total, Winsock3->bytesReceived()));
  } catch (const std::exception&) {
    return;
  }
  if (!port_.BridgeOpen()) return;  // no port to write to: dropped
  try {
    port_.WriteToPort(data);
  } catch (const std::exception&) {
    // A port that fails is reported by its own lost event.
  }
}

void TcpRelay::Winsock3_Error() {
  Winsock3->close();
  Text24_0.setBackColor(kRed);
}

void TcpRelay::Label24_DblClick() {
  browser_.OpenInBrowser(Text24_1.text() + ":" + Text24_0.text());
}

int TcpRelay::RelayState() const { return Winsock3->state(); }

void TcpRelay::SendToClient(const Bytes& data) { Winsock3->sendData(data); }

}  // namespace lanthorn
