#include "common/address_text.h"

#include <algorithm>

#include "common/show_info.h"

namespace lanthorn {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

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

bool ValidIP(Dialogs& dialogs, const std::string& value) {
  if (HasFourParts(value)) return true;
  ShowInfo(dialogs, kInvalidIpAddress);
  return false;
}

std::string EntryAt(const std::string& text, std::size_t position) {
  position = std::min(position, text.size());
  if (position == text.size() || IsSeparator(text[position])) {
    if (position == 0 || IsSeparator(text[position - 1])) return {};
    --position;
  }
  std::size_t first = position;
  while (first > 0 && !IsSeparator(text[first - 1])) --first;
  std::size_t last = position;
  while (last < text.size() && !IsSeparator(text[last])) ++last;
  return text.substr(first, last - first);
}

}  // namespace lanthorn
