#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lanthorn {

// One IPv4 address of one of the PC's network interfaces. Addresses are host-order
// numbers, first octet in the highest byte.
struct InterfaceAddress {
  std::string name;
  int index = 0;  // the system's interface index, for sending out of this interface
  std::uint32_t address = 0;
  std::uint32_t netmask = 0;
  std::uint32_t broadcast = 0;  // 0 when the interface has none
  bool up = false;
  bool loopback = false;
  bool can_broadcast = false;
};

// One of the PC's network interfaces by the system's name and index; index 0 when the
// system did not say which.
struct InterfaceId {
  std::string name;
  int index = 0;
  bool operator==(const InterfaceId&) const = default;
};

// The PC's own network interfaces, as they are at the moment of asking.
class NetworkInterfaces {
 public:
  virtual ~NetworkInterfaces() = default;
  // Every IPv4 address of every interface; an interface with two addresses gives two.
  virtual std::vector<InterfaceAddress> list() = 0;
};

}  // namespace lanthorn
