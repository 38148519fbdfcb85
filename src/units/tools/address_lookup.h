#pragma once

#include "controls/controls.h"
#include "platform/window_platform.h"

namespace lanthorn {

inline constexpr char kGetIpError[] = "GetIP error";

// "Lookup IP My IP": shows the PC's own addresses so the user can pick one to scan.
class AddressLookup {
 public:
  explicit AddressLookup(WindowPlatform& platform);
  AddressLookup(const AddressLookup&) = delete;
  AddressLookup& operator=(const AddressLookup&) = delete;

  // Start-up: the button takes the left edge and width of the address box above it.
  void AlignUnder(const Control& address_box);
  // Opens a terminal window that lists the addresses and stays open; nothing is read back.
  void GetIP();

  Button Command7{"Command7"};

 private:
  WindowPlatform& platform_;
};

}  // namespace lanthorn
