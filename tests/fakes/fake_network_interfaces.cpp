#include "fake_network_interfaces.h"

#include <stdexcept>

#include "protocol/address_text.h"

namespace lanthorn::testing {

InterfaceAddress Lan(const std::string& name, int index, const std::string& cidr) {
  const auto slash = cidr.find('/');
  const std::vector<std::string_view> parts = AddressParts(std::string_view(cidr).substr(0, slash));
  std::uint32_t address = 0;
  for (std::string_view part : parts) {
    const std::optional<std::uint8_t> octet = DecimalOctet(part);
    if (parts.size() != 4 || part.size() > 3 || !octet) {
      throw std::invalid_argument("bad cidr " + cidr);
    }
    address = (address << 8) | *octet;
  }
  const int prefix = slash == std::string::npos ? 32 : std::stoi(cidr.substr(slash + 1));
  if (prefix < 0 || prefix > 32) throw std::invalid_argument("bad cidr " + cidr);
  InterfaceAddress lan;
  lan.name = name;
  lan.index = index;
  lan.address = address;
  lan.netmask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
  lan.broadcast = lan.address | ~lan.netmask;
  lan.up = true;
  lan.can_broadcast = true;
  return lan;
}

InterfaceAddress Loopback() {
  InterfaceAddress lo = Lan("lo", 1, "127.0.0.1/8");
  lo.broadcast = 0;
  lo.loopback = true;
  lo.can_broadcast = false;
  return lo;
}

}  // namespace lanthorn::testing
