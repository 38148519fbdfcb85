// What the logic relies on from the list of the PC's interfaces, held against the fake and
// this machine's own interfaces as Qt lists them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ios>
#include <string>

#include "platform_driver.h"

namespace lanthorn::testing {
namespace {

using InterfacesMaker = std::unique_ptr<NetworkInterfaces> (*)();

class NetworkInterfacesContract : public ::testing::TestWithParam<InterfacesMaker> {
 protected:
  std::unique_ptr<NetworkInterfaces> interfaces = GetParam()();
};

TEST_P(NetworkInterfacesContract, LoopbackIsListedAsSuch) {
  const std::vector<InterfaceAddress> all = interfaces->list();
  auto loopback = std::find_if(all.begin(), all.end(), [](const InterfaceAddress& entry) {
    return entry.address == 0x7F000001;
  });
  ASSERT_NE(loopback, all.end());
  EXPECT_TRUE(loopback->loopback);
  EXPECT_TRUE(loopback->up);
  EXPECT_FALSE(loopback->can_broadcast);
  EXPECT_EQ(loopback->netmask, 0xFF000000u);
}

TEST_P(NetworkInterfacesContract, EveryEntryIsConsistent) {
  for (const InterfaceAddress& entry : interfaces->list()) {
    SCOPED_TRACE(entry.name);
    EXPECT_FALSE(entry.name.empty());
    // Sending out of an interface goes by its index.
    EXPECT_GT(entry.index, 0);
    // A mask is ones then zeros: its host part is all ones from the bottom up.
    const std::uint32_t host = ~entry.netmask;
    EXPECT_EQ(host & (host + 1), 0u) << std::hex << entry.netmask;
    if (entry.can_broadcast) {
      EXPECT_FALSE(entry.loopback);
      EXPECT_EQ(entry.broadcast, (entry.address & entry.netmask) | ~entry.netmask);
    } else {
      EXPECT_EQ(entry.broadcast, 0u);
    }
  }
}

std::string named(const ::testing::TestParamInfo<InterfacesMaker>&) { return "ThisPc"; }

INSTANTIATE_TEST_SUITE_P(Fake, NetworkInterfacesContract,
                         ::testing::Values(&MakeFakeNetworkInterfaces), named);
INSTANTIATE_TEST_SUITE_P(Qt, NetworkInterfacesContract, ::testing::Values(&MakeQtNetworkInterfaces),
                         named);

}  // namespace
}  // namespace lanthorn::testing
