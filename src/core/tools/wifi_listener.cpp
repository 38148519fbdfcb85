#include "tools/wifi_listener.h"

#include <algorithm>

#include "common/address_text.h"
#include "common/show_info.h"
#include "controls/colors.h"

namespace lanthorn {

namespace {

constexpr char kSearch[] = "Search";
constexpr char kStopSearch[] = "Stop Search";
constexpr char kSearchActive[] = "Search Active";
constexpr char kSearchStopped[] = "Search Stopped";
constexpr char kHeading[] = "Search ZANTE WiFi";
constexpr char kOpenHint[] = "Double click IP address to open in browser";

constexpr std::size_t kShortest = 12;
// Datagrams of this exact size come from something else on the same port.
constexpr std::size_t kForeignSize = 163;
constexpr std::size_t kPortOffset = 8;
// More than any UDP datagram holds.
constexpr long kLargestDatagram = 65536;

}  // namespace

std::optional<std::string> AnnouncementEntry(const Bytes& datagram, const std::string& sender) {
  if (datagram.size() < kShortest || datagram.size() == kForeignSize) return std::nullopt;
  const unsigned port = datagram[kPortOffset] * 256u + datagram[kPortOffset + 1];
  return sender + ":" + std::to_string(port);
}

WifiListener::WifiListener(Platform& platform, BrowserOpener& browser)
    : platform_(platform),
      browser_(browser),
      Winsock1(platform.sockets.createSocket(SocketProtocol::Udp, "Winsock1")) {
  Label7.setCaption(kHeading);
  Command5.setCaption(kSearch);
  Text2.setReadOnly(true);
  Command5.clicked.connect([this] { Command5_Click(); });
  Text2.doubleClickedAt.connect(
      [this](std::size_t position) { browser_.OpenInBrowser(EntryAt(Text2.text(), position)); });
  Text2.mouseMoved.connect([this] {
    if (!Text2.text().empty()) platform_.mousePointer.setShape(PointerShape::Default);
  });
  SocketHandlers handlers;
  handlers.dataArrival = [this](long bytes) { Winsock1_DataArrival(bytes); };
  Winsock1->setHandlers(std::move(handlers));
}

void WifiListener::Command5_Click() {
  if (Command5.caption() == kStopSearch) {
    if (Winsock1->state() != socket_state::kClosed) Winsock1->close();
    Command5.setCaption(kSearch);
    Frame5.setCaption(kSearchStopped);
    return;
  }
  Text2.setText("");
  listed_.clear();
  Label7.setForeColor(kBlack);
  Label7.setCaption(kHeading);
  if (Winsock1->state() != socket_state::kClosed) Winsock1->close();
  try {
    Winsock1->setLocalPort(kAnnouncementPort);
    Winsock1->bind();
  } catch (const SocketError& failure) {
    // The listener stays off; the user learns why instead of waiting for nothing.
    ShowPlainMessage(platform_.dialogs,
                     failure.number() == socket_error::kAddressInUse
                         ? std::string(kAnnouncementPortInUse)
                         : kAnnouncementPortFailed + std::string(failure.what()));
    return;
  }
  Frame5.setCaption(kSearchActive);
  Command5.setCaption(kStopSearch);
}

void WifiListener::Winsock1_DataArrival(long bytesTotal) {
  const Bytes datagram = Winsock1->getData(std::max(bytesTotal, kLargestDatagram));
  const auto entry = AnnouncementEntry(datagram, Winsock1->remoteHostIP());
  // Whole entries are compared: 10.0.0.5:80 is a module of its own beside 110.0.0.5:80.
  if (!entry || !listed_.insert(*entry).second) return;
  Text2.appendText(*entry + "\r\n");
  Label7.setForeColor(kBlue);
  Label7.setCaption(kOpenHint);
}

void WifiListener::Close() { Winsock1->close(); }

}  // namespace lanthorn
