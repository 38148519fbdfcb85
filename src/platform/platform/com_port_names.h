#pragma once

#include <string>

namespace lanthorn {

// The device a COM number names when nothing else is configured, one function per kind
// of system; the platform says which applies.
inline std::string UnixComDevicePath(int com_number) {
  return "/dev/ttyS" + std::to_string(com_number - 1);
}

inline std::string WindowsComDevicePath(int com_number) {
  return "COM" + std::to_string(com_number);
}

}  // namespace lanthorn
