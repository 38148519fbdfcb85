#include "tools/wifi_listener.h"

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

}  // namespace

WifiListener::WifiListener(WindowPlatform& platform, BrowserOpener& browser)
    : platform_(platform), browser_(browser), listener_(platform.sockets, *this, "Winsock1") {
  Label7.setCaption(kHeading);
  Command5.setCaption(kSearch);
  Text2.setReadOnly(true);
  Command5.clicked.connect([this] { Command5_Click(); });
  Text2.doubleClickedAt.connect(
      [this](std::size_t position) { browser_.OpenInBrowser(EntryAt(Text2.text(), position)); });
  Text2.mouseMoved.connect([this] {
    if (!Text2.text().empty()) platform_.mousePointer.setShape(PointerShape::Default);
  });
}

void WifiListener::Command5_Click() {
  if (Command5.caption() == kStopSearch) {
    listener_.Cancel();
    Command5.setCaption(kSearch);
    Frame5.setCaption(kSearchStopped);
    return;
  }
  Text2.setText("");
  Label7.setForeColor(kBlack);
  Label7.setCaption(kHeading);
  try {
    listener_.Start();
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

void WifiListener::AnnouncementHeard(const Announcement& announcement) {
  Text2.appendText(announcement.entry + "\r\n");
  Label7.setForeColor(kBlue);
  Label7.setCaption(kOpenHint);
}

void WifiListener::Close() { listener_.Cancel(); }

}  // namespace lanthorn
