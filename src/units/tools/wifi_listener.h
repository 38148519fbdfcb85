#pragma once

#include <string>

#include "common/window_services.h"
#include "controls/controls.h"
#include "engine/announcement_listener.h"
#include "platform/window_platform.h"

namespace lanthorn {

// Panel 2's listener for the announcements WiFi modules send to UDP port 55555.
class WifiListener : private AnnouncementEvents {
 public:
  WifiListener(WindowPlatform& platform, BrowserOpener& browser);
  WifiListener(const WifiListener&) = delete;
  WifiListener& operator=(const WifiListener&) = delete;

  // "Search" / "Stop Search": switches the listener on or off.
  void Command5_Click();
  // "Exit" lets the port go.
  void Close();

  Frame Frame5{"Frame5"};
  Label Label7{"Label7"};
  TextBox Text2{"Text2"};
  Button Command5{"Command5"};

 private:
  // A module heard for the first time since listening started.
  void AnnouncementHeard(const Announcement& announcement) override;
  void AnnouncementsCancelled() override {}

  WindowPlatform& platform_;
  BrowserOpener& browser_;
  AnnouncementListener listener_;
};

}  // namespace lanthorn
