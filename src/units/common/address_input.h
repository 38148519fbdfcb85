#pragma once

#include <cstddef>
#include <string>

#include "platform/dialogs.h"

namespace lanthorn {

inline constexpr char kInvalidIpAddress[] = "Invalid IP Address.";

// HasFourParts, telling the user "Invalid IP Address." when it fails.
bool ValidIP(Dialogs& dialogs, const std::string& value);

// The entry of a list box around byte `position`: the text between the blanks or line
// breaks on either side. A position just behind an entry still names it, as a click on the
// right half of its last character does. Empty on a blank or empty line.
std::string EntryAt(const std::string& text, std::size_t position);

}  // namespace lanthorn
