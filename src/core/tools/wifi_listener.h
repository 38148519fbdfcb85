#pragma once

#include <memory>

#include "platform/platform.h"

namespace lanthorn {

// Panel 2's listener for the announcements WiFi modules send to UDP port 55555.
class WifiListener {
 public:
  explicit WifiListener(Platform& platform);
  WifiListener(const WifiListener&) = delete;
  WifiListener& operator=(const WifiListener&) = delete;

  // "Exit" lets the port go.
  void Close();

 private:
  std::unique_ptr<Socket> Winsock1;
};

}  // namespace lanthorn
