#pragma once

#include "platform/network_interfaces.h"

namespace lanthorn {

// The PC's interfaces as Qt Network lists them.
class QtNetworkInterfaces : public NetworkInterfaces {
 public:
  std::vector<InterfaceAddress> list() override;
};

}  // namespace lanthorn
