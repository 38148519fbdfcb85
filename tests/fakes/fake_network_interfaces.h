#pragma once

#include <string>
#include <vector>

#include "platform/network_interfaces.h"

namespace lanthorn::testing {

// The PC's interfaces as the test sets them.
class FakeNetworkInterfaces : public NetworkInterfaces {
 public:
  explicit FakeNetworkInterfaces(std::vector<InterfaceAddress> interfaces = {})
      : interfaces(std::move(interfaces)) {}
  std::vector<InterfaceAddress> list() override {
    ++lists;
    return interfaces;
  }

  std::vector<InterfaceAddress> interfaces;
  int lists = 0;
};

// An up interface that can broadcast, from "10.77.0.1/24"; throws on a malformed text.
InterfaceAddress Lan(const std::string& name, int index, const std::string& cidr);
// The loopback interface, 127.0.0.1/8, up.
InterfaceAddress Loopback();

}  // namespace lanthorn::testing
