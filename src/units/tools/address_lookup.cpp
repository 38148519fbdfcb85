#include "tools/address_lookup.h"

#include "common/show_info.h"
#include "controls/colors.h"

namespace lanthorn {

namespace {

// Under the address box; start-up gives it the box's left edge and width.
constexpr int kButtonTop = 160;
constexpr int kButtonHeight = 30;

}  // namespace

AddressLookup::AddressLookup(WindowPlatform& platform) : platform_(platform) {
  Command7.SetCaption("Lookup IP My IP");
  Command7.SetBackColor(kWhite);
  Command7.SetGeometry({-1, kButtonTop, -1, kButtonHeight});
  Command7.clicked.connect([this] { GetIP(); });
}

void AddressLookup::AlignUnder(const Control& address_box) {
  Geometry placed = Command7.geometry();
  placed.left = address_box.geometry().left;
  placed.width = address_box.geometry().width;
  Command7.SetGeometry(placed);
}

void AddressLookup::GetIP() {
  Shell& shell = platform_.shell;
  const auto terminal = shell.FindTerminal();
  if (!terminal || !shell.StartProgram(*terminal, shell.AddressListingArguments())) {
    ShowPlainMessage(platform_.dialogs, kGetIpError);
  }
}

}  // namespace lanthorn
