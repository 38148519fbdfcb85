#include "site/module_fields.h"

#include <gtest/gtest.h>

#include "test_records.h"

namespace lanthorn {
namespace {

using testing::TestRecord;

BoardConfig Record(const TestRecord& r = TestRecord()) { return BoardConfig::Decode(r.bytes()); }

ModuleField Named(const char* name) {
  const std::optional<ModuleField> field = FieldNamed(name);
  if (!field) throw std::invalid_argument(name);
  return *field;
}

BoardConfig Apply(const BoardConfig& record,
                  std::vector<std::pair<const char*, std::string>> given) {
  std::vector<FieldSetting> settings;
  for (auto& [name, text] : given) settings.push_back({Named(name), text});
  return ApplyFields(record, settings);
}

std::string RefusalOf(const BoardConfig& record,
                      std::vector<std::pair<const char*, std::string>> given) {
  try {
    Apply(record, std::move(given));
  } catch (const FieldValueError& error) {
    return error.what();
  }
  return "accepted";
}

TEST(ModuleFieldsTest, NamesInExportOrderWithReadOnlyLast) {
  std::string names;
  for (const ModuleFieldInfo& info : ModuleFields()) {
    names += std::string(info.name) + (info.writable ? "" : "(ro)") + " ";
  }
  EXPECT_EQ(names,
            "mac address subnet gateway port mode server server-port dns dns-server domain baud "
            "data-bits parity stop-bits flow packing-char packing-size packing-time idle-time "
            "debug udp-mode dhcp firmware(ro) connection(ro) network(ro) problems(ro) ");
}

TEST(ModuleFieldsTest, MacTakesSixHexPairsOfEitherCaseWithOneSeparator) {
  EXPECT_EQ(ParseMac("0A:1B:2C:03:40:FF"), (MacBytes{0x0A, 0x1B, 0x2C, 0x03, 0x40, 0xFF}));
  EXPECT_EQ(ParseMac("0a-1b-2c-03-40-ff"), (MacBytes{0x0A, 0x1B, 0x2C, 0x03, 0x40, 0xFF}));
  for (const char* bad :
       {"", "0A:1B:2C:03:40", "0A:1B:2C:03:40:FF:00", "0A:1B-2C:03:40:FF", "0A1B2C0340FF",
        "0A:1B:2C:03:40:FG", "0A.1B.2C.03.40.FF", "A:1B:2C:03:40:FF0", "0A:1B:2C:03:40:F "}) {
    EXPECT_FALSE(ParseMac(bad).has_value()) << bad;
  }
}

TEST(ModuleFieldsTest, RecordReadsIntoTheFormsAPlanGives) {
  TestRecord r;
  r.dns = 1;
  r.dns_server = {10, 77, 0, 53};
  r.domain = "plant.example";
  r.packing_char = 0x0D;
  r.baud_code = 0xBB;
  r.parity = 2;
  r.flow = 2;
  r.debug_off = 0;
  r.udp_mode = 1;
  r.dhcp = 1;
  r.version = {2, 10};
  const BoardConfig record = Record(r);
  const std::pair<const char*, const char*> expected[] = {
      {"mac", "02:00:00:00:00:01"},
      {"address", "10.77.0.20"},
      {"subnet", "255.255.255.0"},
      {"gateway", "10.77.0.1"},
      {"port", "10003"},
      {"mode", "mixed"},
      {"server", "10.77.0.4"},
      {"server-port", "8083"},
      {"dns", "on"},
      {"dns-server", "10.77.0.53"},
      {"domain", "plant.example"},
      {"baud", "230400"},
      {"data-bits", "8"},
      {"parity", "even"},
      {"stop-bits", "1"},
      {"flow", "cts-rts"},
      {"packing-char", "0D"},
      {"packing-size", "64"},
      {"packing-time", "100"},
      {"idle-time", "5"},
      {"debug", "on"},
      {"udp-mode", "on"},
      {"dhcp", "on"},
      {"firmware", "2.10"},
      {"connection", "Connected"},
  };
  for (const auto& [name, text] : expected) EXPECT_EQ(FieldText(record, Named(name)), text) << name;
  EXPECT_THROW(FieldText(record, ModuleField::kNetwork), std::invalid_argument);
}

TEST(ModuleFieldsTest, ValuesTheEditorCannotShowAreTheirNumbers) {
  const struct {
    void (*change)(TestRecord&);
    std::vector<std::string> odd;
  } cases[] = {
      {[](TestRecord&) {}, {}},
      {[](TestRecord& r) { r.op_mode = 3; }, {"mode 3"}},
      {[](TestRecord& r) { r.baud_code = 0x00; }, {"baud 0"}},
      {[](TestRecord& r) { r.data_bits = 9; }, {"data-bits 9"}},
      {[](TestRecord& r) { r.parity = 5; }, {"parity 5"}},
      {[](TestRecord& r) { r.data_bits = 7; }, {"parity none"}},  // 7 data bits offer no "None"
      {[](TestRecord& r) { r.stop_bits = 2; }, {"stop-bits 2"}},
      {[](TestRecord& r) { r.flow = 3; }, {"flow 3"}},
      {[](TestRecord& r) {
         r.op_mode = 7;
         r.flow = 9;
       },
       {"mode 7", "flow 9"}},
  };
  for (const auto& c : cases) {
    TestRecord r;
    c.change(r);
    EXPECT_EQ(ValuesEditorCannotShow(Record(r)), c.odd);
  }
}

TEST(ModuleFieldsTest, EachFieldTakesWhatTheEditorAccepts) {
  const struct {
    const char* name;
    const char* text;
    const char* shown;  // the field's text afterwards
  } cases[] = {
      {"address", "192.168.2.20", "192.168.2.20"},
      {"subnet", "255.255.0.0", "255.255.0.0"},
      {"gateway", "010.1.2.3", "10.1.2.3"},
      {"server", "0.0.0.0", "0.0.0.0"},
      {"port", "65535", "65535"},
      {"server-port", "0", "0"},
      {"packing-size", "32767", "32767"},
      {"packing-time", "40000", "40000"},
      {"idle-time", "65535", "65535"},
      {"mode", "client", "client"},
      {"mode", "Server", "server"},
      {"baud", "1200", "1200"},
      {"baud", "115200", "115200"},
      {"data-bits", "8", "8"},
      {"parity", "ODD", "odd"},
      {"stop-bits", "1", "1"},
      {"flow", "xon-xoff", "xon-xoff"},
      {"packing-char", "d", "0D"},
      {"packing-char", "ab", "AB"},
      {"debug", "off", "off"},
      {"udp-mode", "on", "on"},
      {"dhcp", "On", "on"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.text);
    EXPECT_EQ(FieldText(Apply(Record(), {{c.name, c.text}}), Named(c.name)), c.shown);
    EXPECT_NO_THROW(CheckFieldValue(Named(c.name), c.text));
  }
  // The bytes behind the forms, as a save writes them.
  const BoardConfig r = Apply(Record(), {{"port", "256"},
                                         {"baud", "230400"},
                                         {"debug", "on"},
                                         {"packing-size", "300"},
                                         {"dhcp", "off"}});
  const auto bytes = r.Encode();
  EXPECT_EQ(bytes[19], 0x01);
  EXPECT_EQ(bytes[20], 0x00);
  EXPECT_EQ(bytes[27], 0xBB);
  EXPECT_EQ(bytes[33], 0x01);
  EXPECT_EQ(bytes[34], 0x2C);
  EXPECT_EQ(r.DebugOff, 0);
  EXPECT_EQ(r.DhcpEnabled, 0);
}

TEST(ModuleFieldsTest, RefusalsNameFieldAndValue) {
  const struct {
    const char* name;
    const char* text;
    const char* message;
  } cases[] = {
      {"address", "10.77.0",
       "address: \"10.77.0\" is not an address (four numbers 0 to 255 joined by \".\")"},
      {"subnet", "255.255.255.256",
       "subnet: \"255.255.255.256\" is not an address (four numbers 0 to 255 joined by \".\")"},
      {"port", "65536", "port: \"65536\" is not a number from 0 to 65535"},
      {"port", "-1", "port: \"-1\" is not a number from 0 to 65535"},
      {"idle-time", "", "idle-time: \"\" is not a number from 0 to 65535"},
      {"packing-size", "32768", "packing-size: \"32768\" is not a number from 0 to 32767"},
      {"mode", "auto", "mode: \"auto\" is not one of client, mixed, server"},
      {"mode", "3", "mode: \"3\" is not one of client, mixed, server"},
      {"baud", "9601",
       "baud: \"9601\" is not one of 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, "
       "230400"},
      {"data-bits", "9", "data-bits: \"9\" is not one of 7, 8"},
      {"parity", "mark", "parity: \"mark\" is not one of none, odd, even"},
      {"stop-bits", "2", "stop-bits: \"2\" is not 1"},
      {"flow", "rts", "flow: \"rts\" is not one of none, xon-xoff, cts-rts"},
      {"packing-char", "0DD", "packing-char: \"0DD\" is not one or two hex digits"},
      {"packing-char", "g", "packing-char: \"g\" is not one or two hex digits"},
      {"debug", "yes", "debug: \"yes\" is not on or off"},
      {"domain", "abcdefghijklmnopqrstuvwxyz0123456",
       "domain: \"abcdefghijklmnopqrstuvwxyz0123456\" is longer than 32 bytes"},
      {"domain", "\xE6\x97\xA5.example",
       "domain: \"\xE6\x97\xA5.example\" holds a character outside Windows-1252"},
      {"firmware", "9.9", "firmware: \"9.9\" cannot be set; it is read-only"},
      {"connection", "Not Connected",
       "connection: \"Not Connected\" cannot be set; it is read-only"},
      {"network", "eth0", "network: \"eth0\" cannot be set; it is read-only"},
      {"mac", "02:00:00:00:00:02", "mac: \"02:00:00:00:00:02\" cannot be set; it names the module"},
  };
  TestRecord dns_on;
  dns_on.dns = 1;
  dns_on.domain = "x";
  for (const auto& c : cases) {
    EXPECT_EQ(RefusalOf(Record(dns_on), {{c.name, c.text}}), c.message);
  }
}

TEST(ModuleFieldsTest, CombinationsTheEditorCannotProduceAreRefused) {
  TestRecord dns_on;
  dns_on.dns = 1;
  dns_on.dns_server = {10, 77, 0, 53};
  dns_on.domain = "plant.example";
  TestRecord seven_odd;
  seven_odd.data_bits = 7;
  seven_odd.parity = 1;
  const struct {
    BoardConfig record;
    std::vector<std::pair<const char*, std::string>> given;
    const char* outcome;
  } cases[] = {
      {Record(), {{"data-bits", "7"}}, "data-bits: \"7\" needs parity odd or even"},
      {Record(), {{"data-bits", "7"}, {"parity", "odd"}}, "accepted"},
      {Record(seven_odd), {{"parity", "none"}}, "parity: \"none\" needs 8 data bits"},
      {Record(), {{"dns-server", "10.77.0.53"}}, "dns-server: \"10.77.0.53\" needs dns on"},
      {Record(), {{"domain", "plant.example"}}, "domain: \"plant.example\" needs dns on"},
      {Record(dns_on),
       {{"dns", "off"}, {"domain", "other.example"}},
       "domain: \"other.example\" needs dns on"},
      {Record(), {{"dns", "on"}}, "domain: \"\" cannot be empty while dns is on"},
      {Record(), {{"dns", "on"}, {"domain", "plant.example"}}, "accepted"},
      // Turning DNS off with the cells as they were exported clears them, as a save does.
      {Record(dns_on),
       {{"dns", "off"}, {"dns-server", "10.77.0.53"}, {"domain", "plant.example"}},
       "accepted"},
      {Record(), {{"dns-server", "0.0.0.0"}, {"domain", ""}}, "accepted"},
  };
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(c.record, c.given), c.outcome);

  const BoardConfig off = Apply(Record(dns_on), {{"dns", "off"}});
  EXPECT_EQ(off.DnsEnabled, 0);
  EXPECT_EQ(off.DnsServerIp, (Address{0, 0, 0, 0}));
  EXPECT_EQ(off.ServerDomain, (std::array<std::uint8_t, kDomainSize>{}));
}

TEST(ModuleFieldsTest, ValuesAsFoundPassUntouchedEvenWhereTheEditorCannotShowThem) {
  TestRecord odd;
  odd.op_mode = 3;
  odd.data_bits = 7;
  odd.parity = 0;
  odd.baud_code = 0x99;
  odd.dhcp = 5;
  const BoardConfig record = Record(odd);
  std::vector<FieldSetting> as_exported;
  for (const ModuleFieldInfo& info : ModuleFields()) {
    if (info.field == ModuleField::kNetwork || info.field == ModuleField::kProblems) continue;
    const std::string text = FieldText(record, info.field);
    EXPECT_NO_THROW(CheckFieldValue(info.field, text, /*exported=*/true)) << info.name;
    as_exported.push_back({info.field, text});
  }
  EXPECT_EQ(ApplyFields(record, as_exported), record);
  EXPECT_EQ(ApplyFields(record, {{ModuleField::kMac, "02-00-00-00-00-01"}}), record);
  // Only the given field changes; the odd ones go out as they came.
  const BoardConfig moved = Apply(record, {{"port", "4001"}});
  EXPECT_EQ(moved.LocalPort, 4001);
  EXPECT_EQ(moved.OpMode, 3);
  EXPECT_EQ(moved.DhcpEnabled, 5);
  EXPECT_THROW(CheckFieldValue(ModuleField::kMode, "3"), FieldValueError);
}

TEST(ModuleFieldsTest, ChangesAreListedFieldByField) {
  const BoardConfig before = Record();
  const BoardConfig after = Apply(before, {{"address", "10.77.0.50"}, {"dhcp", "on"}});
  EXPECT_EQ(DescribeChanges(before, after),
            (std::vector<std::string>{"address 10.77.0.20 -> 10.77.0.50", "dhcp off -> on"}));
  EXPECT_TRUE(DescribeChanges(before, before).empty());
}

}  // namespace
}  // namespace lanthorn
