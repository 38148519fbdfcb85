#include "site/module_table.h"

#include <gtest/gtest.h>

#include "fake_network_interfaces.h"
#include "protocol/module_reachability.h"
#include "test_records.h"

namespace lanthorn {
namespace {

using testing::Lan;
using testing::TestRecord;

BoardConfig Module(std::uint8_t last, Address address) {
  TestRecord r = TestRecord::WithMac(last);
  r.local_ip = address;
  return BoardConfig::Decode(r.bytes());
}

std::vector<std::string> Macs(const std::vector<const ModuleRow*>& rows) {
  std::vector<std::string> out;
  for (const ModuleRow* row : rows) out.push_back(row->mac);
  return out;
}

std::string Mac(std::uint8_t last) { return TestRecord::WithMac(last).MacText(); }

class ModuleTableTest : public ::testing::Test {
 protected:
  ModuleTableTest() { table.SetInterfaces({Lan("eth0", 2, "10.77.0.1/24")}); }

  std::vector<std::string> Problems(std::uint8_t last) const {
    return table.Find(Mac(last))->problems;
  }

  ModuleTable table;
};

TEST_F(ModuleTableTest, CellsShowTheRecordAsTheEditorDoes) {
  TestRecord r;
  r.op_mode = 2;
  r.server_port = 8083;
  r.dhcp = 1;
  r.version = {2, 10};
  r.connected = 0;
  table.Put(BoardConfig::Decode(r.bytes()), "eth0");
  r.mac[5] = 2;
  r.op_mode = 3;  // no such option in the editor
  r.dns = 1;
  r.domain = "plant.example";
  r.dhcp = 0;
  r.connected = 1;
  table.Put(BoardConfig::Decode(r.bytes()), "lan1");

  const char* expected[2][kModuleColumnCount] = {
      {"02:00:00:00:00:01", "10.77.0.20", "255.255.255.0", "10.77.0.1", "10003", "Server",
       "10.77.0.4:8083", "On", "2.10", "Not Connected", "eth0"},
      {"02:00:00:00:00:02", "10.77.0.20", "255.255.255.0", "10.77.0.1", "10003", "3",
       "plant.example:8083", "Off", "2.10", "Connected", "lan1"},
  };
  for (std::size_t row = 0; row < 2; ++row) {
    for (std::size_t c = 0; c < kModuleColumnCount; ++c) {
      EXPECT_EQ(CellText(table.rows()[row], static_cast<ModuleColumn>(c)), expected[row][c])
          << kModuleColumnTitles[c];
    }
  }
}

TEST_F(ModuleTableTest, SortsAddressesAsNumbersAndFirmwareByMajorThenMinor) {
  const struct {
    Address address;
    std::array<std::uint8_t, 2> firmware;
    const char* network;
  } modules[] = {
      {{10, 77, 0, 10}, {1, 10}, "b"},
      {{10, 77, 0, 9}, {2, 0}, "a"},
      {{10, 77, 0, 100}, {1, 9}, "b"},
      {{9, 255, 255, 255}, {1, 10}, "a"},
  };
  for (std::size_t i = 0; i < std::size(modules); ++i) {
    TestRecord r = TestRecord::WithMac(static_cast<std::uint8_t>(i + 1));
    r.local_ip = modules[i].address;
    r.version = modules[i].firmware;
    table.Put(BoardConfig::Decode(r.bytes()), modules[i].network);
  }
  const struct {
    ModuleColumn column;
    bool ascending;
    std::vector<std::string> order;
  } cases[] = {
      {ModuleColumn::kAddress, true, {Mac(4), Mac(2), Mac(1), Mac(3)}},
      {ModuleColumn::kAddress, false, {Mac(3), Mac(1), Mac(2), Mac(4)}},
      {ModuleColumn::kFirmware, true, {Mac(3), Mac(1), Mac(4), Mac(2)}},
      // Ties keep the order in which the modules answered, either way round.
      {ModuleColumn::kNetwork, true, {Mac(2), Mac(4), Mac(1), Mac(3)}},
      {ModuleColumn::kNetwork, false, {Mac(1), Mac(3), Mac(2), Mac(4)}},
      {ModuleColumn::kMac, false, {Mac(4), Mac(3), Mac(2), Mac(1)}},
  };
  for (const auto& c : cases) {
    table.SortBy(c.column, c.ascending);
    EXPECT_EQ(Macs(table.Shown()), c.order) << kModuleColumnTitles[static_cast<int>(c.column)];
  }
}

TEST_F(ModuleTableTest, FilterKeepsRowsWithACellContainingTheTextAndCountsSayWhatIsShown) {
  table.Put(Module(1, {10, 77, 0, 21}), "eth0");
  table.Put(Module(2, {10, 77, 0, 22}), "eth0");
  table.Put(Module(3, {10, 77, 0, 22}), "wlan0");
  table.Put(Module(0xAB, {10, 78, 0, 5}), "eth0");
  const struct {
    const char* filter;
    std::vector<std::string> shown;
    const char* count;
  } cases[] = {
      {"", {Mac(1), Mac(2), Mac(3), Mac(0xAB)}, "4 shown, 4 found, 3 with a problem"},
      {"10.77.0.22", {Mac(2), Mac(3)}, "2 shown, 4 found, 3 with a problem"},
      {"wlan", {Mac(3)}, "1 shown, 4 found, 3 with a problem"},
      {":ab", {Mac(0xAB)}, "1 shown, 4 found, 3 with a problem"},  // either case
      {"mixed", {Mac(1), Mac(2), Mac(3), Mac(0xAB)}, "4 shown, 4 found, 3 with a problem"},
      {"nowhere", {}, "0 shown, 4 found, 3 with a problem"},
  };
  for (const auto& c : cases) {
    table.SetFilter(c.filter);
    EXPECT_EQ(Macs(table.Shown()), c.shown) << c.filter;
    EXPECT_EQ(CountText(table.Counts()), c.count) << c.filter;
  }
}

TEST_F(ModuleTableTest, ProblemsNameTwinsThisPcAndAddressesOutsideItsNetworks) {
  table.SetInterfaces({Lan("eth0", 2, "10.77.0.1/24"), Lan("lan1", 3, "10.78.0.1/24")});
  table.Put(Module(1, {192, 168, 2, 20}), "eth0");
  table.Put(Module(2, {192, 168, 2, 20}), "eth0");
  table.Put(Module(3, {192, 168, 2, 20}), "eth0");
  table.Put(Module(4, {0, 0, 0, 0}), "eth0");
  table.Put(Module(5, {0, 0, 0, 0}), "eth0");
  table.Put(Module(6, {10, 78, 0, 1}), "lan1");
  table.Put(Module(7, {10, 77, 0, 30}), "eth0");

  const std::string outside = kUnreachableModule;
  EXPECT_EQ(Problems(1), (std::vector<std::string>{
                             "Same address as 02:00:00:00:00:02, 02:00:00:00:00:03", outside}));
  EXPECT_EQ(Problems(3), (std::vector<std::string>{
                             "Same address as 02:00:00:00:00:01, 02:00:00:00:00:02", outside}));
  EXPECT_EQ(Problems(4), (std::vector<std::string>{outside}));  // 0.0.0.0 is never shared
  EXPECT_EQ(Problems(6), (std::vector<std::string>{"Address of this PC"}));
  EXPECT_TRUE(Problems(7).empty());
}

TEST_F(ModuleTableTest, ReaddressingAModuleClearsItsFlagAndItsTwins) {
  int changes = 0;
  table.changed.connect([&changes] { ++changes; });
  table.Put(Module(1, {10, 77, 0, 20}), "eth0");
  table.Put(Module(2, {10, 77, 0, 20}), "eth0");
  EXPECT_EQ(Problems(1), (std::vector<std::string>{"Same address as 02:00:00:00:00:02"}));
  EXPECT_EQ(Problems(2), (std::vector<std::string>{"Same address as 02:00:00:00:00:01"}));

  changes = 0;
  table.Put(Module(2, {10, 77, 0, 21}), "eth0");  // a confirmed write of a new address
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(table.rows().size(), 2u);
  EXPECT_TRUE(Problems(1).empty());
  EXPECT_TRUE(Problems(2).empty());
  EXPECT_EQ(table.Counts().with_problem, 0u);

  table.Put(Module(3, {10, 77, 0, 21}), "eth0");
  table.Remove(Mac(3));
  EXPECT_TRUE(Problems(2).empty());
}

TEST_F(ModuleTableTest, ClearKeepsOnlyTheRowsAskedFor) {
  table.Put(Module(1, {10, 77, 0, 20}), "eth0");
  table.Put(Module(2, {10, 77, 0, 20}), "eth0");
  table.Put(Module(3, {10, 77, 0, 22}), "eth0");
  table.Clear({Mac(2)});
  EXPECT_EQ(Macs(table.Shown()), (std::vector<std::string>{Mac(2)}));
  EXPECT_TRUE(Problems(2).empty());
  table.Clear();
  EXPECT_TRUE(table.rows().empty());
}

}  // namespace
}  // namespace lanthorn
