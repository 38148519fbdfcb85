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
  Command7.setCaption("Lookup IP My IP");
  Command7.setBackColor(kWhite);
  Command7.setGeometry({-1, kButtonTop, -1, kButtonHeight});
  Command7.clicked.connect([this] { GetIP(); });
}

void AddressLookup::AlignUnder(const Control& addressBox) {
  Geometry placed = Command7.geometry();
  placed.left = addressBox.geometry().left;
  placed.width = addressBox.geometry().width;
  Command7.setGeometry(placed);
}

void AddressLookup::GetIP() {
  Shell& shell = platform_.shell;
  const auto terminal = shell.findTerminal();
  if (!terminal || !shell.startProgram(*terminal, shell.addressListingArguments())) {
    ShowPlainMessage(platform_.dialogs, kGetIpError);
  }
}

}  // namespace lanthorn
