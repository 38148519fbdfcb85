#include "tools/wifi_listener.h"

#include "common/address_input.h"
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
  Label7.SetCaption(kHeading);
  Command5.SetCaption(kSearch);
  Text2.SetReadOnly(true);
  Command5.clicked.connect([this] { Command5_Click(); });
  Text2.double_clicked_at.connect(
      [this](std::size_t position) { browser_.OpenInBrowser(EntryAt(Text2.text(), position)); });
  Text2.mouse_moved.connect([this] {
    if (!Text2.text().empty()) platform_.mouse_pointer.SetShape(PointerShape::kDefault);
  });
}

void WifiListener::Command5_Click() {
  if (Command5.caption() == kStopSearch) {
    listener_.Cancel();
    Command5.SetCaption(kSearch);
    Frame5.SetCaption(kSearchStopped);
    return;
  }
  Text2.SetText("");
  Label7.SetForeColor(kBlack);
  Label7.SetCaption(kHeading);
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
  Frame5.SetCaption(kSearchActive);
  Command5.SetCaption(kStopSearch);
}

void WifiListener::AnnouncementHeard(const Announcement& announcement) {
  Text2.AppendText(announcement.entry + "\r\n");
  Label7.SetForeColor(kBlue);
  Label7.SetCaption(kOpenHint);
}

void WifiListener::Close() { listener_.Cancel(); }

}  // namespace lanthorn
