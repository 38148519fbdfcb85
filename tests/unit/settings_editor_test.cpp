#include "config/settings_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_diagnostics.h"
#include "fake_platform.h"
#include "test_records.h"

namespace lanthorn::testing {
namespace {

constexpr char kKeyA[] = "00:1A:2B:3C:4D:5E";
constexpr char kKeyB[] = "00:1A:2B:3C:4D:5F";
constexpr char kFillFailed[] = "Invalid parameter's value.";

// Record offsets the tests break.
constexpr std::size_t kOpMode = 6;
constexpr std::size_t kDataBits = 28;
constexpr std::size_t kParity = 29;
constexpr std::size_t kStopBits = 30;
constexpr std::size_t kFlowControl = 31;

// A discovered server-mode board with DNS.
TestRecord ModuleA() {
  TestRecord a;
  a.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  a.op_mode = 2;
  a.local_ip = {192, 168, 2, 20};
  a.subnet = {255, 255, 255, 0};
  a.gateway = {192, 168, 2, 1};
  a.local_port = 10003;
  a.server_ip = {10, 0, 0, 4};
  a.server_port = 8083;
  a.baud_code = 0xFA;  // 19200
  a.data_bits = 8;
  a.parity = 2;  // even
  a.stop_bits = 1;
  a.flow = 1;  // Xon/Xoff
  a.packing_char = 0x0D;
  a.packing_size = 300;
  a.packing_time = 40000;
  a.idle_time = 5;
  a.debug_off = 0;
  a.version = {2, 10};
  a.dhcp = 0;
  a.udp_mode = 1;
  a.connected = 1;
  a.dns = 1;
  a.dns_server = {8, 8, 4, 4};
  a.domain = "modules.example.net";
  return a;
}

// Differs from A in every control except the data and stop bits.
TestRecord ModuleB() {
  TestRecord b;
  b.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5F};
  b.op_mode = 0;  // client
  b.local_ip = {10, 1, 2, 3};
  b.subnet = {255, 255, 0, 0};
  b.gateway = {10, 1, 0, 1};
  b.local_port = 256;
  b.server_ip = {10, 1, 0, 99};
  b.server_port = 65535;
  b.baud_code = 0xBB;  // 230400
  b.data_bits = 8;
  b.parity = 0;
  b.stop_bits = 1;
  b.flow = 2;  // CTS/RTS
  b.packing_char = 0xAB;
  b.packing_size = 0;
  b.packing_time = 1;
  b.idle_time = 65534;
  b.debug_off = 1;
  b.version = {1, 5};
  b.dhcp = 1;
  b.udp_mode = 0;
  b.connected = 0;
  b.dns = 0;
  b.dns_server = {0, 0, 0, 0};
  b.domain = "abcdefghijklmnopqrstuvwxyz012345";  // 32 characters: no terminating zero
  return b;
}

struct Editor {
  SettingsFields fields;
  BoardState state;
  FakeDialogs dialogs;
  RecordingDiagnostics diagnostics;
  SettingsEditor editor{fields, state, dialogs, diagnostics};

  Editor() { editor.FillSelectionLists(); }
};

std::string OnOff(int value) { return value ? "1" : "0"; }

// What each fill step shows, in fill order (steps 1 to 25).
std::vector<std::string> Shown(const SettingsFields& f) {
  const auto option = [](const OptionGroup& group) {
    return group.selected() < 0 ? std::string("-") : group.captions()[group.selected()];
  };
  return {f.txtVersion.text(),
          OnOff(f.chkDebug.value()),
          option(f.OptionDHCP) + " " + OnOff(f.chkDHCP.value()),
          OnOff(f.chkUDPMode.value()),
          f.txtConnect.text(),
          f.txtIP.text(),
          f.txtSubnet.text(),
          f.txtGW.text(),
          f.txtPort.text(),
          option(f.optClientMode),
          f.txt_DNS_ServerIP.text(),
          f.txtServer_Domain.text(),
          OnOff(f.ChkDNS.value()),
          f.txtServerIP.text(),
          f.txtServerPort.text(),
          f.txtITime.text(),
          f.txtDTime.text(),
          f.txtDSize.text(),
          f.txtDChar.text(),
          f.cboSpeed2.SelectedText(),
          f.cboDataBits.SelectedText(),
          f.cboStopBits.SelectedText(),
          f.cboParity.SelectedText(),
          f.cboFlow.SelectedText(),
          f.Label25.visible() ? "shown" : "hidden"};
}

std::vector<std::string> Texts(const ComboBox& list) {
  std::vector<std::string> texts;
  for (const ListEntry& entry : list.entries()) texts.push_back(entry.text);
  return texts;
}

// Enabled flags of Label6, Label4, txtIP, txtSubnet, txtGW.
std::vector<bool> AddressBoxesEnabled(const SettingsFields& f) {
  return {f.Label6.enabled(), f.Label4.enabled(), f.txtIP.enabled(), f.txtSubnet.enabled(),
          f.txtGW.enabled()};
}

// Enabled flags of txt_DNS_ServerIP, txtServer_Domain, Label18, Label15, Label10, txtServerIP.
std::vector<bool> DnsControlsEnabled(const SettingsFields& f) {
  return {f.txt_DNS_ServerIP.enabled(), f.txtServer_Domain.enabled(), f.Label18.enabled(),
          f.Label15.enabled(),          f.Label10.enabled(),          f.txtServerIP.enabled()};
}

const std::vector<bool> kAllOn(5, true);
const std::vector<bool> kAllOff(5, false);
const std::vector<bool> kDnsOn = {true, true, true, true, false, false};
const std::vector<bool> kDnsOff = {false, false, false, false, true, true};

TEST(SettingsEditorTest, StartsWithTheDnsBoxesOffAndMixedModeSelected) {
  Editor e;
  const SettingsFields& f = e.fields;
  EXPECT_EQ(DnsControlsEnabled(f), kDnsOff);
  EXPECT_EQ(AddressBoxesEnabled(f), kAllOn);
  EXPECT_EQ(f.optClientMode.selected(), 1);
  EXPECT_FALSE(f.Label25.visible());
  EXPECT_EQ(f.Label25.ForeColor(), Rgb{0x0000FF});
  EXPECT_FALSE(f.chkDebug.visible());
  EXPECT_EQ(f.chkDirect.value(), 0);
  EXPECT_FALSE(f.txtVersion.enabled());
  EXPECT_TRUE(f.txtVersion.ReadOnly());
  EXPECT_FALSE(f.txtConnect.enabled());
  EXPECT_TRUE(f.txtConnect.ReadOnly());
  EXPECT_EQ(f.Label3.caption(), "Local IP ");
  EXPECT_EQ(f.Label25.caption(), "Double Click To Connect With Browser");
}

TEST(SettingsEditorTest, SelectionListsCarryTheirDataAndNoneIsSelected) {
  Editor e;
  const std::map<const ComboBox*, std::vector<ListEntry>> expected = {
      {&e.fields.cboSpeed2,
       {{"1200", 0xA0},
        {"2400", 0xD0},
        {"4800", 0xE8},
        {"9600", 0xF4},
        {"19200", 0xFA},
        {"38400", 0xFD},
        {"57600", 0xFE},
        {"115200", 0xFF},
        {"230400", 0xBB}}},
      {&e.fields.cboDataBits, {{"7", 7}, {"8", 8}}},
      {&e.fields.cboStopBits, {{"1", 1}}},
      {&e.fields.cboParity, {{"None", 0}, {"Odd", 1}, {"Even", 2}}},
      {&e.fields.cboFlow, {{"None", 0}, {"Xon/Xoff", 1}, {"CTS/RTS", 2}}},
  };
  e.editor.FillSelectionLists();  // a second fill must not add entries twice
  for (const auto& [list, entries] : expected) {
    SCOPED_TRACE(list->name());
    ASSERT_EQ(list->entries().size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(list->entries()[i].text, entries[i].text);
      EXPECT_EQ(list->entries()[i].data, entries[i].data);
    }
    EXPECT_EQ(list->ListIndex(), -1);
  }
}

TEST(SettingsEditorTest, ClickingABoardShowsEveryField) {
  Editor e;
  e.state.BoardTable[kKeyA] = ModuleA().stored();
  e.fields.ListBoards.ClickItem(kKeyA);

  const std::vector<std::string> expected = {"2.10",
                                             "1",
                                             "Static 0",
                                             "1",
                                             "Connected",
                                             "192.168.2.20",
                                             "255.255.255.0",
                                             "192.168.2.1",
                                             "10003",
                                             "Server Mode",
                                             "8.8.4.4",
                                             "modules.example.net",
                                             "1",
                                             "10.0.0.4",
                                             "8083",
                                             "5",
                                             "40000",
                                             "300",
                                             "0D",
                                             "19200",
                                             "8",
                                             "1",
                                             "Even",
                                             "Xon/Xoff",
                                             "shown"};
  EXPECT_EQ(Shown(e.fields), expected);
  EXPECT_TRUE(e.dialogs.messages.empty());
  EXPECT_EQ(e.state.BoardSelected, kTrue);
  EXPECT_EQ(e.state.SelectedBoardKey, kKeyA);
  const auto selected = e.state.SelectedBoard.Encode();
  EXPECT_TRUE(std::equal(selected.begin(), selected.end(), ModuleA().stored().begin()));

  e.state.BoardTable[kKeyB] = ModuleB().stored();
  e.fields.ListBoards.ClickItem(kKeyB);
  const std::vector<std::string> shown = Shown(e.fields);
  EXPECT_EQ(shown[0], "1.5");
  EXPECT_EQ(shown[4], "Not Connected");
  EXPECT_EQ(shown[11], "abcdefghijklmnopqrstuvwxyz012345");
  EXPECT_EQ(shown[18], "AB");
  EXPECT_EQ(shown[19], "230400");
  EXPECT_EQ(shown[24], "hidden");
  EXPECT_TRUE(e.dialogs.messages.empty());
}

TEST(SettingsEditorTest, UnknownBaudCodesShowTheFirstSpeed) {
  const std::vector<std::pair<std::uint8_t, std::string>> cases = {
      {0x00, "1200"}, {0x99, "1200"}, {0xBB, "230400"}, {0xA0, "1200"}, {0xFF, "115200"}};
  for (const auto& [code, text] : cases) {
    SCOPED_TRACE(static_cast<int>(code));
    Editor e;
    TestRecord record = ModuleA();
    record.baud_code = code;
    e.state.BoardTable[kKeyA] = record.stored();
    e.editor.ShowBoardSettings(kKeyA);
    EXPECT_EQ(e.fields.cboSpeed2.SelectedText(), text);
    EXPECT_TRUE(e.dialogs.messages.empty());
  }
}

// A value without a control to show it stops the fill: the earlier steps show the new
// board, the later ones still show the previous one, and cboFlow falls back to "None".
TEST(SettingsEditorTest, AFailingStepStopsTheFillThere) {
  std::vector<std::string> shown_a;
  std::vector<std::string> shown_b;
  {
    Editor e;
    e.state.BoardTable[kKeyA] = ModuleA().stored();
    e.state.BoardTable[kKeyB] = ModuleB().stored();
    e.editor.ShowBoardSettings(kKeyA);
    shown_a = Shown(e.fields);
    e.editor.ShowBoardSettings(kKeyB);
    shown_b = Shown(e.fields);
    ASSERT_TRUE(e.dialogs.messages.empty());
  }
  // The comparison below only tells the steps apart where A and B differ.
  for (std::size_t i = 0; i < shown_a.size(); ++i) {
    if (i == 20 || i == 21) continue;  // only "8" data bits and "1" stop bit in both
    EXPECT_NE(shown_a[i], shown_b[i]) << "step " << i + 1;
  }

  struct Case {
    const char* name;
    std::map<std::size_t, std::uint8_t> changes;  // offset -> byte
    int failing_step;
    std::map<int, std::string> also_shown;  // step -> text, where the step differs from both
  };
  const std::vector<Case> cases = {
      {"OpMode 3", {{kOpMode, 3}}, 10, {}},
      {"DataBits 9", {{kDataBits, 9}}, 21, {}},
      {"StopBits 2", {{kStopBits, 2}}, 22, {}},
      {"7 data bits, no parity", {{kDataBits, 7}, {kParity, 0}}, 23, {{21, "7"}, {23, "Odd"}}},
      {"FlowControl 3", {{kFlowControl, 3}}, 24, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    Bytes broken = ModuleB().stored();
    for (const auto& [offset, value] : c.changes) broken[offset] = value;
    e.state.BoardTable[kKeyA] = ModuleA().stored();
    e.state.BoardTable[kKeyB] = broken;
    e.editor.ShowBoardSettings(kKeyA);
    e.editor.ShowBoardSettings(kKeyB);

    std::vector<std::string> expected(shown_a.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      expected[i] = static_cast<int>(i) + 1 < c.failing_step ? shown_b[i] : shown_a[i];
    }
    expected[23] = "None";
    for (const auto& [step, text] : c.also_shown) expected[step - 1] = text;
    EXPECT_EQ(Shown(e.fields), expected);
    EXPECT_EQ(e.dialogs.texts(), std::vector<std::string>{kFillFailed});
    // A record the controls cannot show is no fault of the program.
    EXPECT_TRUE(e.diagnostics.warnings.empty());
    EXPECT_EQ(e.state.BoardSelected, kTrue);
    EXPECT_EQ(e.state.SelectedBoardKey, kKeyB);
    EXPECT_EQ(e.state.SelectedBoard.Mac[5], 0x5F);
  }
}

TEST(SettingsEditorTest, AMissingKeyKeepsTheSelectedBoardButCountsAsSelected) {
  Editor e;
  e.state.BoardTable[kKeyA] = ModuleA().stored();
  e.editor.ShowBoardSettings(kKeyA);
  const BoardConfig before = e.state.SelectedBoard;
  const std::vector<std::string> shown_before = Shown(e.fields);
  e.state.BoardSelected = kFalse;

  e.editor.ShowBoardSettings(kKeyB);

  EXPECT_EQ(e.dialogs.texts(), std::vector<std::string>{kFillFailed});
  EXPECT_EQ(e.state.BoardSelected, kTrue);
  EXPECT_EQ(e.state.SelectedBoardKey, kKeyA);
  EXPECT_EQ(e.state.SelectedBoard, before);
  std::vector<std::string> expected = shown_before;
  expected[23] = "None";
  EXPECT_EQ(Shown(e.fields), expected);
}

TEST(SettingsEditorTest, RulesFollowTheirControlsWhoeverChangesThem) {
  Editor e;
  SettingsFields& f = e.fields;

  // By the user.
  f.OptionDHCP.select(1);
  EXPECT_EQ(AddressBoxesEnabled(f), kAllOff);
  f.OptionDHCP.select(0);
  EXPECT_EQ(AddressBoxesEnabled(f), kAllOn);
  f.chkDHCP.SetValue(1);
  EXPECT_EQ(AddressBoxesEnabled(f), kAllOff);
  f.chkDHCP.SetValue(0);
  EXPECT_EQ(AddressBoxesEnabled(f), kAllOn);
  EXPECT_TRUE(f.Label3.enabled());
  f.ChkDNS.SetValue(1);
  EXPECT_EQ(DnsControlsEnabled(f), kDnsOn);
  f.ChkDNS.SetValue(0);
  EXPECT_EQ(DnsControlsEnabled(f), kDnsOff);
  f.cboDataBits.SelectText("7");
  EXPECT_EQ(Texts(f.cboParity), (std::vector<std::string>{"Odd", "Even"}));
  EXPECT_EQ(f.cboParity.SelectedData(), 1);
  f.cboDataBits.SelectText("8");
  EXPECT_EQ(Texts(f.cboParity), (std::vector<std::string>{"None", "Odd", "Even"}));
  EXPECT_EQ(f.cboParity.SelectedData(), 0);

  // By the fill: a DHCP board with DNS and seven data bits, then a static one without DNS.
  TestRecord dhcp_board = ModuleA();
  dhcp_board.dhcp = 1;
  dhcp_board.data_bits = 7;
  dhcp_board.parity = 2;
  e.state.BoardTable[kKeyA] = dhcp_board.stored();
  e.editor.ShowBoardSettings(kKeyA);
  EXPECT_EQ(AddressBoxesEnabled(f), kAllOff);
  EXPECT_EQ(DnsControlsEnabled(f), kDnsOn);
  EXPECT_EQ(Texts(f.cboParity), (std::vector<std::string>{"Odd", "Even"}));
  EXPECT_EQ(f.cboParity.SelectedText(), "Even");

  TestRecord static_board = ModuleB();
  static_board.dhcp = 0;
  static_board.dns = 0;
  e.state.BoardTable[kKeyB] = static_board.stored();
  e.editor.ShowBoardSettings(kKeyB);
  EXPECT_EQ(AddressBoxesEnabled(f), kAllOn);
  EXPECT_EQ(DnsControlsEnabled(f), kDnsOff);
  EXPECT_EQ(Texts(f.cboParity), (std::vector<std::string>{"None", "Odd", "Even"}));
  EXPECT_TRUE(e.dialogs.messages.empty());

  // By Preset: after a seven-bit board, "8" rebuilds the parity list.
  e.editor.ShowBoardSettings(kKeyA);
  f.OptionDHCP.select(0);
  f.chkDHCP.SetValue(0);
  f.Command4.click();
  EXPECT_EQ(AddressBoxesEnabled(f), kAllOff);
  EXPECT_EQ(Texts(f.cboParity), (std::vector<std::string>{"None", "Odd", "Even"}));
  EXPECT_EQ(f.cboParity.SelectedText(), "None");
}

TEST(SettingsEditorTest, DirectSearchBoxShowsTheRelayAddressBox) {
  Editor e;
  e.fields.txtDirectIP.SetVisible(false);
  e.fields.chkDirect.SetValue(1);
  EXPECT_TRUE(e.fields.txtDirectIP.visible());
  e.fields.chkDirect.SetValue(0);
  EXPECT_FALSE(e.fields.txtDirectIP.visible());
}

TEST(SettingsEditorTest, KeyFiltersPassOnlyTheirKeys) {
  Editor e;
  SettingsFields& f = e.fields;
  struct Case {
    TextBox& box;
    int code;
    bool passes;
  };
  const Case cases[] = {
      {f.txtPort, '-', false},     {f.txtPort, '7', true},
      {f.txtPort, '.', false},     {f.txtServerPort, 8, true},
      {f.txtITime, 'a', false},    {f.txtDTime, '0', true},
      {f.txtDSize, 13, false},     {f.txtIP, '.', true},
      {f.txtIP, '9', true},        {f.txtIP, 'a', false},
      {f.txtIP, 27, false},        {f.txtIP, 8, true},
      {f.txtServerIP, '/', false}, {f.txt_DNS_ServerIP, '.', true},
      {f.txtDirectIP, ':', false}, {f.txtDChar, 'f', true},
      {f.txtDChar, 'F', true},     {f.txtDChar, 'g', false},
      {f.txtDChar, 'G', false},    {f.txtDChar, '@', false},
      {f.txtDChar, 9, false},      {f.txtDChar, 8, true},
      {f.txtVersion, '1', false},  {f.txtVersion, 8, false},
      {f.txtConnect, 'x', false},  {f.txtSubnet, 'a', true},
      {f.txtGW, '-', true},        {f.txtServer_Domain, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box.name() + " " + std::to_string(c.code));
    EXPECT_EQ(c.box.FilterKey(c.code), c.passes ? c.code : 0);
  }
}

TEST(SettingsEditorTest, PresetAfterAStaticBoardChecksDhcpModeButKeepsTheOption) {
  Editor e;
  SettingsFields& f = e.fields;
  TestRecord record = ModuleA();
  record.data_bits = 7;
  record.parity = 1;
  e.state.BoardTable[kKeyA] = record.stored();
  e.editor.ShowBoardSettings(kKeyA);
  const BoardConfig before = e.state.SelectedBoard;
  const std::vector<std::string> shown_before = Shown(f);

  f.Command4.click();

  std::vector<std::string> expected = shown_before;
  expected[2] = "Static 1";
  expected[5] = "192.168.2.20";
  expected[6] = "255.255.255.0";
  expected[7] = "192.168.2.1";
  expected[8] = "10003";
  expected[9] = "Client Mode";
  expected[13] = "192.168.2.4";
  expected[14] = "8083";
  expected[15] = "0";
  expected[18] = "00";
  expected[19] = "19200";
  expected[20] = "8";
  expected[21] = "1";
  expected[22] = "None";
  expected[23] = "None";
  EXPECT_EQ(Shown(f), expected);  // DNS, packing time and size, flags and Label25 kept
  EXPECT_EQ(AddressBoxesEnabled(f), kAllOff);
  EXPECT_EQ(DnsControlsEnabled(f), kDnsOn);
  EXPECT_EQ(e.state.SelectedBoard, before);
  EXPECT_TRUE(e.dialogs.messages.empty());
}

}  // namespace
}  // namespace lanthorn::testing
