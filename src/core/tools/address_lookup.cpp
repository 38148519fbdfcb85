#include "tools/address_lookup.h"

namespace lanthorn {

AddressLookup::AddressLookup(Platform& platform) : platform_(platform) {
  Command7.setCaption("Lookup IP My IP");
}

void AddressLookup::AlignUnder(const Control& addressBox) {
  Geometry placed = Command7.geometry();
  placed.left = addressBox.geometry().left;
  placed.width = addressBox.geometry().width;
  Command7.setGeometry(placed);
}

}  // namespace lanthorn
