#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/network_interfaces.h"
#include "protocol/board_config.h"

namespace lanthorn {

inline constexpr char kUnreachableModule[] =
    "This module's address is outside every network of this PC";

// "10.77.0.1" as a host-order number; nothing unless it is four numbers 0..255 of one to
// three digits joined by ".".
std::optional<std::uint32_t> ParseIpv4(std::string_view text);
std::uint32_t Ipv4Number(const Address& address);

// True when `address` lies in the subnet of an up, non-loopback interface address.
bool InSomeNetwork(std::uint32_t address, const std::vector<InterfaceAddress>& interfaces);

// The interfaces a broadcast goes out of: up, able to broadcast, not loopback, each index once.
std::vector<InterfaceAddress> BroadcastInterfaces(const std::vector<InterfaceAddress>& interfaces);

}  // namespace lanthorn
