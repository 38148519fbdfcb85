#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "common/window_services.h"
#include "controls/controls.h"
#include "platform/platform.h"

namespace lanthorn {

inline constexpr int kAnnouncementPort = 55555;
inline constexpr char kAnnouncementPortInUse[] = "UDP port 55555 is in use by another program.";
inline constexpr char kAnnouncementPortFailed[] = "UDP port 55555 could not be opened: ";

// The list entry ("192.168.1.31:80") an announcement from `sender` gives, or nothing when
// the datagram is not one: shorter than 12 bytes, or exactly 163.
std::optional<std::string> AnnouncementEntry(const Bytes& datagram, const std::string& sender);

// Panel 2's listener for the announcements WiFi modules send to UDP port 55555.
class WifiListener {
 public:
  WifiListener(Platform& platform, BrowserOpener& browser);
  WifiListener(const WifiListener&) = delete;
  WifiListener& operator=(const WifiListener&) = delete;

  // "Search" / "Stop Search": switches the listener on or off.
  void Command5_Click();
  void Winsock1_DataArrival(long bytesTotal);
  // "Exit" lets the port go.
  void Close();

  Frame Frame5{"Frame5"};
  Label Label7{"Label7"};
  TextBox Text2{"Text2"};
  Button Command5{"Command5"};

 private:
  Platform& platform_;
  BrowserOpener& browser_;
  std::unique_ptr<Socket> Winsock1;
  // The entries listed since listening started, so a repeat is found without searching
  // the whole text.
  std::unordered_set<std::string> listed_;
};

}  // namespace lanthorn
