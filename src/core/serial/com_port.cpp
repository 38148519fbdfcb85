#include "serial/com_port.h"

#include <charconv>
#include <string>

namespace lanthorn {

namespace {

constexpr char kComPortApplication[] = "ZANTE";
constexpr char kComPortSection[] = "startup";
constexpr char kComPortKey[] = "ComPort";

// A whole number in the 16-bit range, blanks around it allowed; 0 for anything else.
std::int16_t ParseComPort(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  const auto last = text.find_last_not_of(' ');
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  if (*begin == '+') ++begin;
  int value = 0;
  const auto [ptr, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || ptr != end || value < -32768 || value > 32767) return 0;
  return static_cast<std::int16_t>(value);
}

}  // namespace

ComPort::ComPort(Platform& platform) : platform_(platform) {}

void ComPort::ReadStoredComPort() {
  SelectedComPort = ParseComPort(
      platform_.settings.getSetting(kComPortApplication, kComPortSection, kComPortKey));
  Text23.setText(std::to_string(SelectedComPort));
}

}  // namespace lanthorn
