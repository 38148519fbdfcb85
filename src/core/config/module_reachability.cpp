#include "config/module_reachability.h"

#include <algorithm>
#include <charconv>

namespace lanthorn {

std::optional<std::uint32_t> ParseIpv4(const std::string& text) {
  std::uint32_t result = 0;
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at == end || *at != '.') return std::nullopt;
      ++at;
    }
    if (at == end || *at < '0' || *at > '9') return std::nullopt;
    unsigned value = 0;
    const auto [next, error] = std::from_chars(at, std::min(end, at + 3), value);
    if (error != std::errc() || value > 255) return std::nullopt;
    at = next;
    result = (result << 8) | value;
  }
  if (at != end) return std::nullopt;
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
    if (!candidate.up || candidate.loopback || !candidate.canBroadcast) continue;
    const bool seen = std::any_of(result.begin(), result.end(), [&](const InterfaceAddress& i) {
      return i.index == candidate.index;
    });
    if (!seen) result.push_back(candidate);
  }
  return result;
}

}  // namespace lanthorn
