#include "protocol/module_reachability.h"

#include <algorithm>
#include <charconv>

#include "protocol/address_text.h"

namespace lanthorn {

std::optional<std::uint32_t> ParseIpv4(std::string_view text) {
  const std::vector<std::string_view> parts = AddressParts(text);
  if (parts.size() != 4) return std::nullopt;
  std::uint32_t result = 0;
  for (const std::string_view part : parts) {
    if (part.empty() || part.size() > 3) return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc() || end != part.data() + part.size() || value > 255) {
      return std::nullopt;
    }
    result = (result << 8) | value;
  }
  return result;
}

std::uint32_t Ipv4Number(const Address& address) {
  return (std::uint32_t{address[0]} << 24) | (std::uint32_t{address[1]} << 16) |
         (std::uint32_t{address[2]} << 8) | address[3];
}

bool InSomeNetwork(std::uint32_t address, const std::vector<InterfaceAddress>& interfaces) {
  return std::any_of(interfaces.begin(), interfaces.end(), [address](const InterfaceAddress& i) {
    return i.up && !i.loopback && (address & i.netmask) == (i.address & i.netmask);
  });
}

std::vector<InterfaceAddress> BroadcastInterfaces(const std::vector<InterfaceAddress>& interfaces) {
  std::vector<InterfaceAddress> result;
  for (const InterfaceAddress& candidate : interfaces) {
    if (!candidate.up || candidate.loopback || !candidate.can_broadcast) continue;
    const bool seen = std::any_of(result.begin(), result.end(), [&](const InterfaceAddress& i) {
      return i.index == candidate.index;
    });
    if (!seen) result.push_back(candidate);
  }
  return result;
}

}  // namespace lanthorn
