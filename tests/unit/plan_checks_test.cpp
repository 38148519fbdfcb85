#include "site/plan_checks.h"

#include <gtest/gtest.h>

#include "fake_network_interfaces.h"
#include "test_records.h"

namespace lanthorn {
namespace {

using testing::Lan;
using testing::TestRecord;

ModuleRow Row(const TestRecord& r) {
  const BoardConfig record = BoardConfig::Decode(r.bytes());
  return ModuleRow{MacKeyText(record.Mac), record, "eth0", {}};
}

ModuleRow At(std::uint8_t last, Address address, Address mask = {255, 255, 255, 0},
             std::uint8_t dhcp = 0) {
  TestRecord r = TestRecord::WithMac(last);
  r.local_ip = address;
  r.subnet = mask;
  r.dhcp = dhcp;
  return Row(r);
}

std::vector<const ModuleRow*> Pick(const std::vector<ModuleRow>& rows,
                                   std::initializer_list<std::size_t> which) {
  std::vector<const ModuleRow*> out;
  for (std::size_t i : which) out.push_back(&rows[i]);
  return out;
}

const std::vector<InterfaceAddress> kPc{Lan("eth0", 2, "10.77.0.1/24")};

TEST(PlanChecksTest, AddressesFollowTheTableOrderAndDhcpGoesOff) {
  // Three modules on one default address, as they come out of the box.
  const std::vector<ModuleRow> rows{At(1, {192, 168, 2, 20}, {255, 255, 255, 0}, 1),
                                    At(2, {192, 168, 2, 20}), At(3, {192, 168, 2, 20})};
  const std::vector<PlannedModule> plan = PlanAddresses(
      Pick(rows, {2, 0, 1}), rows, kPc, {"10.77.0.50", "255.255.0.0", "10.77.255.254"});
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].mac, rows[2].mac);
  EXPECT_EQ(plan[0].changes, (std::vector<std::string>{"address 192.168.2.20 -> 10.77.0.50",
                                                       "subnet 255.255.255.0 -> 255.255.0.0",
                                                       "gateway 10.77.0.1 -> 10.77.255.254"}));
  EXPECT_EQ(plan[1].changes,
            (std::vector<std::string>{"address 192.168.2.20 -> 10.77.0.51",
                                      "subnet 255.255.255.0 -> 255.255.0.0",
                                      "gateway 10.77.0.1 -> 10.77.255.254", "dhcp on -> off"}));
  EXPECT_EQ(plan[2].after.LocalIp, (Address{10, 77, 0, 52}));
  // Everything else is the record as it was found.
  BoardConfig expected = rows[1].record;
  expected.LocalIp = {10, 77, 0, 52};
  expected.SubnetMask = {255, 255, 0, 0};
  expected.Gateway = {10, 77, 255, 254};
  EXPECT_EQ(plan[2].after, expected);

  // Without a typed mask and gateway each module keeps its own.
  const std::vector<PlannedModule> kept =
      PlanAddresses(Pick(rows, {0}), rows, kPc, {"192.168.2.30", "", ""});
  EXPECT_EQ(kept[0].changes,
            (std::vector<std::string>{"address 192.168.2.20 -> 192.168.2.30", "dhcp on -> off"}));
}

TEST(PlanChecksTest, AddressPlansAreRefusedNamingTheAddressAndTheReason) {
  const std::vector<ModuleRow> rows{
      At(1, {10, 77, 0, 20}), At(2, {10, 77, 0, 21}), At(3, {10, 77, 0, 40}, {255, 255, 255, 192}),
      At(4, {10, 77, 0, 22}, {255, 0, 255, 0}), At(5, {10, 77, 0, 23}, {255, 255, 255, 128})};
  const struct {
    std::initializer_list<std::size_t> selected;
    AddressRequest request;
    const char* refusal;
  } cases[] = {
      {{0, 1}, {"10.77.0.254", "", ""}, "10.77.0.255 is the broadcast address of 10.77.0.0/24"},
      {{0, 1},
       {"10.77.1.254", "255.255.254.0", ""},
       "10.77.1.255 is the broadcast address of 10.77.0.0/23"},
      // Each module's own mask: the /25 of the second ends before its address.
      {{0, 4},
       {"10.77.0.127", "", ""},
       "10.77.0.128 runs past 10.77.0.126, the last host address of 10.77.0.0/25"},
      {{0, 1}, {"10.77.0.0", "", ""}, "10.77.0.0 is the network address of 10.77.0.0/24"},
      // The module's own /26 makes the network.
      {{2}, {"10.77.0.63", "", ""}, "10.77.0.63 is the broadcast address of 10.77.0.0/26"},
      {{0}, {"10.77.0.1", "", ""}, "10.77.0.1 is this PC's address"},
      {{0},
       {"10.77.0.40", "", ""},
       "10.77.0.40 is held by 02:00:00:00:00:03, which the plan does not re-address"},
      {{0},
       {"10.77.0.300", "", ""},
       "First address \"10.77.0.300\" is not an address (four numbers 0 to 255 joined by \".\")"},
      {{0},
       {"10.77.0.30", "255.0.255.0", ""},
       "Subnet mask 255.0.255.0 is not a mask (ones, then zeros)"},
      {{0},
       {"10.77.0.30", "", "10.77.0"},
       "Gateway \"10.77.0\" is not an address (four numbers 0 to 255 joined by \".\")"},
      {{3},
       {"10.77.0.30", "", ""},
       "02:00:00:00:00:04 has the subnet mask 255.0.255.0, which is not a mask; type one"},
      {{0},
       {"255.255.255.255", "0.0.0.0", ""},
       "255.255.255.255 is the broadcast address of 0.0.0.0/0"},
  };
  for (const auto& c : cases) {
    std::string outcome = "accepted";
    try {
      PlanAddresses(Pick(rows, c.selected), rows, kPc, c.request);
    } catch (const PlanRefused& refused) {
      outcome = refused.what();
    }
    EXPECT_EQ(outcome, c.refusal);
  }
  // Addresses the plan moves away from are free to take.
  EXPECT_EQ(PlanAddresses(Pick(rows, {1, 0}), rows, kPc, {"10.77.0.20", "", ""}).size(), 2u);
}

TEST(PlanChecksTest, CopyTakesTheSharedFieldsOnlyAndRefusesWhatTheEditorCannotShow) {
  TestRecord source_record = TestRecord::WithMac(1);
  source_record.op_mode = 0;
  source_record.server_ip = {10, 77, 0, 9};
  source_record.server_port = 9000;
  source_record.dns = 1;
  source_record.dns_server = {10, 77, 0, 53};
  source_record.domain = "plant.example";
  source_record.baud_code = 0xFF;
  source_record.data_bits = 7;
  source_record.parity = 2;
  source_record.flow = 1;
  source_record.packing_char = 0x03;
  source_record.packing_size = 128;
  source_record.packing_time = 20;
  source_record.idle_time = 60;
  source_record.debug_off = 0;
  source_record.udp_mode = 1;
  const ModuleRow source = Row(source_record);

  TestRecord target_record = TestRecord::WithMac(2);
  target_record.local_ip = {10, 77, 0, 33};
  target_record.subnet = {255, 255, 0, 0};
  target_record.gateway = {10, 77, 0, 254};
  target_record.local_port = 4001;
  target_record.dhcp = 1;
  target_record.version = {3, 1};
  target_record.connected = 0;
  const ModuleRow target = Row(target_record);
  TestRecord odd_record = TestRecord::WithMac(3);
  odd_record.stop_bits = 2;
  const ModuleRow odd = Row(odd_record);

  const CopyPlan plan = PlanCopy(source, {&source, &target, &odd});
  ASSERT_EQ(plan.modules.size(), 1u);
  BoardConfig expected = source.record;  // the shared fields
  for (ModuleField kept :
       {ModuleField::kMac, ModuleField::kAddress, ModuleField::kSubnet, ModuleField::kGateway,
        ModuleField::kPort, ModuleField::kDhcp, ModuleField::kFirmware, ModuleField::kConnection}) {
    EXPECT_EQ(FieldText(plan.modules[0].after, kept), FieldText(target.record, kept));
  }
  for (ModuleField shared : SharedFields()) {
    EXPECT_EQ(FieldText(plan.modules[0].after, shared), FieldText(expected, shared));
  }
  EXPECT_EQ(plan.modules[0].after.SaveMarker, target.record.SaveMarker);
  ASSERT_EQ(plan.refused.size(), 1u);
  EXPECT_EQ(plan.refused[0].mac, odd.mac);
  EXPECT_EQ(plan.refused[0].reason, "holds values the editor cannot show: stop-bits 2");

  // DNS off at the source clears the target's DNS server and domain, as a save writes them.
  TestRecord dns_target = TestRecord::WithMac(4);
  dns_target.dns = 1;
  dns_target.dns_server = {1, 1, 1, 1};
  dns_target.domain = "old.example";
  const ModuleRow with_dns = Row(dns_target);
  const CopyPlan off = PlanCopy(target, {&with_dns});
  ASSERT_EQ(off.modules.size(), 1u);
  EXPECT_EQ(off.modules[0].after.DnsEnabled, 0);
  EXPECT_EQ(off.modules[0].after.DnsServerIp, (Address{0, 0, 0, 0}));
  EXPECT_EQ(off.modules[0].after.ServerDomain, (std::array<std::uint8_t, kDomainSize>{}));
}

TEST(PlanChecksTest, CopyFromASourceTheEditorCannotShowOrSaveIsRefused) {
  const struct {
    void (*change)(TestRecord&);
    const char* refusal;
  } cases[] = {
      {[](TestRecord& r) { r.op_mode = 3; },
       "02:00:00:00:00:01 holds values the editor cannot show: mode 3"},
      {[](TestRecord& r) {
         r.data_bits = 9;
         r.baud_code = 0x99;
       },
       "02:00:00:00:00:01 holds values the editor cannot show: baud 153, data-bits 9"},
      {[](TestRecord& r) { r.packing_size = 40000; },
       "02:00:00:00:00:01 holds values a save refuses: packing-size 40000"},
      {[](TestRecord& r) { r.dns = 1; },
       "02:00:00:00:00:01 holds values a save refuses: domain empty with dns on"},
  };
  const ModuleRow target = Row(TestRecord::WithMac(2));
  for (const auto& c : cases) {
    TestRecord r = TestRecord::WithMac(1);
    c.change(r);
    std::string outcome = "accepted";
    try {
      PlanCopy(Row(r), {&target});
    } catch (const PlanRefused& refused) {
      outcome = refused.what();
    }
    EXPECT_EQ(outcome, c.refusal);
  }
}

TEST(PlanChecksTest, UploadRefusesRowsThatShareTheirAddress) {
  ModuleTable table;
  table.SetInterfaces(kPc);
  table.Put(At(1, {10, 77, 0, 20}).record, "eth0");
  table.Put(At(2, {10, 77, 0, 20}).record, "eth0");
  table.Put(At(3, {10, 77, 0, 21}).record, "eth0");
  table.Put(At(4, {10, 77, 0, 1}).record, "eth0");  // this PC's address: a problem, not a twin
  const UploadSelection selection = CheckUpload(table.Shown());
  ASSERT_EQ(selection.accepted.size(), 2u);
  EXPECT_EQ(selection.accepted[0]->mac, "02:00:00:00:00:03");
  EXPECT_EQ(selection.accepted[1]->mac, "02:00:00:00:00:04");
  ASSERT_EQ(selection.refused.size(), 2u);
  EXPECT_EQ(selection.refused[0].mac, "02:00:00:00:00:01");
  EXPECT_EQ(selection.refused[0].reason, "Same address as 02:00:00:00:00:02");
  EXPECT_EQ(selection.refused[1].reason, "Same address as 02:00:00:00:00:01");
}

TEST(PlanChecksTest, AppliedPlanNamesTheCellOfAnyValueOrAddressItRefuses) {
  const std::vector<ModuleRow> rows{At(1, {10, 77, 0, 20}), At(2, {10, 77, 0, 21}),
                                    At(3, {10, 77, 0, 22})};
  const struct {
    const char* plan;
    const char* outcome;
  } cases[] = {
      {"mac,port,address\n02:00:00:00:00:01,4001,10.77.0.30\n", "ok"},
      // Two modules swap addresses in one plan.
      {"mac,address\n02:00:00:00:00:01,10.77.0.21\n02:00:00:00:00:02,10.77.0.20\n", "ok"},
      {"mac,address\n02:00:00:00:00:01,10.77.0.22\n",
       "p.csv, line 2, column 2: 10.77.0.22 would be shared with 02:00:00:00:00:03"},
      {"mac,address\n02:00:00:00:00:01,10.77.0.30\n02:00:00:00:00:02,10.77.0.30\n",
       "p.csv, line 2, column 2: 10.77.0.30 would be shared with 02:00:00:00:00:02"},
      {"mac,port,address\n02:00:00:00:00:01,1,10.77.0.1\n",
       "p.csv, line 2, column 3: 10.77.0.1 is this PC's address"},
      {"mac,address\n02:00:00:00:00:02,10.77.0.255\n",
       "p.csv, line 2, column 2: 10.77.0.255 is the broadcast address of 10.77.0.0/24"},
      {"mac,subnet\n02:00:00:00:00:01,255.255.255.252\n",
       "p.csv, line 2, column 2: 10.77.0.20 is the network address of 10.77.0.20/30"},
      {"mac,port,data-bits\n02:00:00:00:00:02,1,7\n",
       "p.csv, line 2, column 3: data-bits: \"7\" needs parity odd or even"},
      {"mac,dns,domain\n02:00:00:00:00:02,off,x\n",
       "p.csv, line 2, column 3: domain: \"x\" needs dns on"},
  };
  for (const auto& c : cases) {
    std::string outcome = "ok";
    try {
      ApplyPlan("p.csv", ReadPlan("p.csv", c.plan), rows, kPc);
    } catch (const PlanError& error) {
      outcome = error.what();
    }
    EXPECT_EQ(outcome, c.outcome) << c.plan;
  }

  const std::vector<PlanRow> plan = ReadPlan(
      "p.csv", "mac,port\n02:00:00:00:00:01,10003\n02:00:00:00:00:09,1\n02:00:00:00:00:02,1\n");
  const std::vector<PlanRowOutcome> outcomes = ApplyPlan("p.csv", plan, rows, kPc);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_TRUE(outcomes[0].planned.changes.empty());  // nothing to send
  EXPECT_EQ(outcomes[1].module, nullptr);            // no such module found
  EXPECT_EQ(outcomes[2].planned.changes, (std::vector<std::string>{"port 10003 -> 1"}));
}

}  // namespace
}  // namespace lanthorn
