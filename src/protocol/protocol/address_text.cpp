#include "protocol/address_text.h"

#include <algorithm>

namespace lanthorn {

std::vector<std::string_view> AddressParts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t dot = text.find('.'); dot != std::string_view::npos;
       dot = text.find('.', start)) {
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::optional<std::uint8_t> DecimalOctet(std::string_view part) {
  if (part.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

bool HasFourParts(const std::string& value) { return AddressParts(value).size() == 4; }

}  // namespace lanthorn
