#include "common/address_input.h"

#include <algorithm>

#include "common/show_info.h"
#include "protocol/address_text.h"

namespace lanthorn {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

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
