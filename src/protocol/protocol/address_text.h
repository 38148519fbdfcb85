#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanthorn {

// The one reading of dotted address text: the parts between its dots, empty ones included
// ("10..1." gives "10", "", "1", ""). Each caller applies its own rule for what it accepts.
std::vector<std::string_view> AddressParts(std::string_view text);

// A part of nothing but decimal digits whose value is 0..255 ("007" is 7); nothing else.
std::optional<std::uint8_t> DecimalOctet(std::string_view part);

// True when the text has exactly four "."-separated parts; the parts themselves are not
// looked at, so "192.168.1." passes.
bool HasFourParts(const std::string& value);

}  // namespace lanthorn
