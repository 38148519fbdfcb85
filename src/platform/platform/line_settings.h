#pragma once

#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace lanthorn {

// The line parameters of a serial port, as written in "19200,N,8,1".
struct LineSettings {
  int baud_rate = 0;
  char parity = 'N';  // N, E, O, M or S
  int data_bits = 8;
  int stop_bits_times_two = 2;  // 1, 1.5 or 2 stop bits: 2, 3 or 4

  bool operator==(const LineSettings&) const = default;
};

// Nothing when the text is not four comma-separated fields with valid values.
inline std::optional<LineSettings> ParseLineSettings(std::string_view text) {
  std::string_view fields[4];
  for (int i = 0; i < 4; ++i) {
    const auto comma = text.find(',');
    if ((i < 3) == (comma == std::string_view::npos)) return std::nullopt;
    fields[i] = text.substr(0, comma);
    text = i < 3 ? text.substr(comma + 1) : std::string_view();
  }
  const auto number = [](std::string_view field) -> std::optional<int> {
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size()) {
      return std::nullopt;
    }
    return value;
  };
  LineSettings settings;
  const auto baud = number(fields[0]);
  if (!baud || *baud <= 0) return std::nullopt;
  settings.baud_rate = *baud;
  if (fields[1].size() != 1) return std::nullopt;
  settings.parity = static_cast<char>(std::toupper(static_cast<unsigned char>(fields[1][0])));
  if (std::string_view("NEOMS").find(settings.parity) == std::string_view::npos) {
    return std::nullopt;
  }
  const auto data_bits = number(fields[2]);
  if (!data_bits || *data_bits < 5 || *data_bits > 8) return std::nullopt;
  settings.data_bits = *data_bits;
  if (fields[3] == "1") {
    settings.stop_bits_times_two = 2;
  } else if (fields[3] == "1.5") {
    settings.stop_bits_times_two = 3;
  } else if (fields[3] == "2") {
    settings.stop_bits_times_two = 4;
  } else {
    return std::nullopt;
  }
  return settings;
}

}  // namespace lanthorn
