#include "protocol/module_reachability.h"

#include <gtest/gtest.h>

#include "fake_network_interfaces.h"

namespace lanthorn {
namespace {

using testing::Lan;
using testing::Loopback;

InterfaceAddress Down(InterfaceAddress lan) {
  lan.up = false;
  return lan;
}

InterfaceAddress PointToPoint(const std::string& name, int index, const std::string& cidr) {
  InterfaceAddress tunnel = Lan(name, index, cidr);
  tunnel.can_broadcast = false;
  tunnel.broadcast = 0;
  return tunnel;
}

TEST(ModuleReachabilityTest, AddressIsInsideWhenSomeUpInterfaceSharesItsSubnet) {
  const struct {
    const char* module;
    std::vector<InterfaceAddress> interfaces;
    bool inside;
  } cases[] = {
      {"10.77.0.20", {Lan("eth0", 2, "10.77.0.1/24")}, true},
      {"10.77.0.255", {Lan("eth0", 2, "10.77.0.1/24")}, true},
      {"10.77.1.20", {Lan("eth0", 2, "10.77.0.1/24")}, false},
      {"10.77.1.20", {Lan("eth0", 2, "10.77.0.1/16")}, true},
      {"192.168.1.50", {Lan("eth0", 2, "10.77.0.1/24"), Lan("eth1", 3, "192.168.1.7/24")}, true},
      {"192.168.1.50",
       {Lan("eth0", 2, "10.77.0.1/24"), Down(Lan("eth1", 3, "192.168.1.7/24"))},
       false},
      // A module claiming a loopback address cannot be reached whatever lo says.
      {"127.0.0.5", {Loopback(), Lan("eth0", 2, "10.77.0.1/24")}, false},
      {"10.8.0.9", {PointToPoint("tun0", 4, "10.8.0.2/24")}, true},
      {"0.0.0.0", {Lan("eth0", 2, "10.77.0.1/24")}, false},
      {"10.77.0.20", {}, false},
      {"172.16.5.5", {Lan("eth0", 2, "172.16.0.1/12")}, true},
      {"172.32.5.5", {Lan("eth0", 2, "172.16.0.1/12")}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    EXPECT_EQ(InSomeNetwork(*ParseIpv4(c.module), c.interfaces), c.inside);
  }
}

TEST(ModuleReachabilityTest, ParseIpv4TakesFourNumbersUpTo255Only) {
  EXPECT_EQ(ParseIpv4("10.77.0.1"), 0x0A4D0001u);
  EXPECT_EQ(ParseIpv4("255.255.255.255"), 0xFFFFFFFFu);
  EXPECT_EQ(Ipv4Number({192, 168, 1, 50}), *ParseIpv4("192.168.1.50"));
  for (const char* bad : {"", "10.77.0", "10.77.0.1.", "10.77.0.256", "10.77.0.1 ", "a.b.c.d",
                          "10..0.1", "10.77.0.0001", "-1.0.0.0", "10.77.0.1/24"}) {
    EXPECT_FALSE(ParseIpv4(bad).has_value()) << bad;
  }
}

TEST(ModuleReachabilityTest, BroadcastGoesOutOfUpBroadcastInterfacesOnceEach) {
  InterfaceAddress second_address = Lan("eth0", 2, "10.99.0.1/24");
  const std::vector<InterfaceAddress> interfaces = {
      Loopback(),
      Lan("eth0", 2, "10.77.0.1/24"),
      second_address,  // the same card with a second address: still one datagram
      Down(Lan("eth1", 3, "10.78.0.1/24")),
      PointToPoint("tun0", 4, "10.8.0.2/24"),
      Lan("wlan0", 5, "192.168.1.7/24"),
  };
  std::vector<std::string> names;
  for (const InterfaceAddress& i : BroadcastInterfaces(interfaces)) names.push_back(i.name);
  EXPECT_EQ(names, (std::vector<std::string>{"eth0", "wlan0"}));
}

}  // namespace
}  // namespace lanthorn
