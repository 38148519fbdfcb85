#include "config/settings_save.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/settings_editor.h"
#include "fake_diagnostics.h"
#include "fake_platform.h"
#include "fake_window_services.h"
#include "test_records.h"

namespace lanthorn::testing {
namespace {

constexpr char kKey[] = "00:1A:2B:3C:4D:5E";
constexpr char kSaveFailed[] = "Invalid parameter value.";
constexpr char kInvalidIp[] = "Invalid IP Address.";

// Record offsets the tests look at.
constexpr std::size_t kLocalIp = 7;
constexpr std::size_t kSubnetMask = 11;
constexpr std::size_t kGateway = 15;
constexpr std::size_t kLocalPort = 19;
constexpr std::size_t kServerIp = 21;
constexpr std::size_t kBaudCode = 27;
constexpr std::size_t kDataBits = 28;
constexpr std::size_t kFlowControl = 31;
constexpr std::size_t kPackingChar = 32;
constexpr std::size_t kPackingSize = 33;
constexpr std::size_t kPackingTime = 35;
constexpr std::size_t kIdleTime = 37;
constexpr std::size_t kDebugOff = 39;
constexpr std::size_t kDhcpEnabled = 42;
constexpr std::size_t kConnected = 44;
constexpr std::size_t kDnsEnabled = 45;
constexpr std::size_t kDnsServerIp = 46;

const std::string kDomain32 = "abcdefghijklmnopqrstuvwxyz012345";

// A discovered board: on top of TestRecord's defaults (static, mixed mode, connected, no
// DNS), values whose bytes tell the fields apart.
TestRecord DiscoveredModule() {
  TestRecord module;
  module.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  module.local_ip = {192, 168, 2, 20};
  module.gateway = {192, 168, 2, 1};
  module.server_ip = {10, 0, 0, 4};
  module.baud_code = 0xF4;  // 9600
  module.parity = 2;        // even
  module.flow = 2;          // CTS/RTS
  module.packing_size = 300;
  module.packing_time = 40000;
  module.version = {2, 10};
  module.udp_mode = 1;
  return module;
}

Bytes Discovered() { return DiscoveredModule().stored(); }

TestRecord DiscoveredWithDns(const std::string& domain) {
  TestRecord module = DiscoveredModule();
  module.dns = 1;
  module.dns_server = {8, 8, 4, 4};
  module.domain = domain;
  return module;
}

// What a save of the unchanged record must send, built by hand: the tag, the record with
// Connected cleared, then the save marker and trailer.
Bytes ExpectedSett(const Bytes& record) {
  Bytes message = {'S', 'E', 'T', 'T'};
  message.insert(message.end(), record.begin(), record.begin() + 82);
  message[4 + kConnected] = 0;
  message.insert(message.end(), {0x01, 0x40, 0x40, 0x40});
  return message;
}

// The editor and the save on the fakes, with one board shown.
struct Saver {
  SettingsFields fields;
  BoardState state;
  FakeDialogs dialogs;
  RecordingDiagnostics diagnostics;
  SettingsEditor editor{fields, state, dialogs, diagnostics};
  FakeEventLoop loop;
  FakeSocketFactory sockets;
  FakeNetworkInterfaces interfaces{{Lan("lan0", 2, "10.77.0.1/24")}};
  ConfigChannel channel{sockets, interfaces, diagnostics};
  std::vector<std::int32_t> windows_opened;  // OperationState as each status window opened
  std::vector<std::string> focused;
  FunctionStatusHost host{[this] { windows_opened.push_back(state.OperationState); }};
  SettingsSave save{fields, state, dialogs, channel, loop, host, diagnostics};

  // The datagrams that went out on the configuration socket.
  std::vector<Bytes> sent() const {
    std::vector<Bytes> out;
    for (const SentData& d : sockets.socket("WinsockUDP").sent()) out.push_back(d.data);
    return out;
  }
  void FailSend() { sockets.socket("WinsockUDP").FailNext("sendData"); }

  explicit Saver(const Bytes& record) {
    editor.FillSelectionLists();
    for (TextBox* box :
         {&fields.txtIP, &fields.txtSubnet, &fields.txtGW, &fields.txtPort, &fields.txtServerIP,
          &fields.txtServerPort, &fields.txt_DNS_ServerIP, &fields.txtServer_Domain,
          &fields.txtITime, &fields.txtDTime, &fields.txtDSize, &fields.txtDChar}) {
      box->focus_requested.connect([this, box] { focused.push_back(box->name()); });
    }
    state.BoardTable[kKey] = record;
    fields.ListBoards.ClickItem(kKey);
  }

  Bytes Record() const {
    const auto bytes = state.SelectedBoard.Encode();
    return Bytes(bytes.begin(), bytes.end());
  }
  // The sent record bytes at [offset, offset + size).
  Bytes SentField(std::size_t offset, std::size_t size) const {
    const Bytes first = sent().at(0);
    return Bytes(first.begin() + 4 + offset, first.begin() + 4 + offset + size);
  }
  void ExpectNothingSent() const {
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(windows_opened.empty());
    EXPECT_EQ(state.OperationState, operation_state::kIdle);
  }
};

TEST(SettingsSaveTest, SendsTheShownRecordBackWithTheSaveMarker) {
  const std::vector<Bytes> records = {Discovered(), DiscoveredWithDns(kDomain32).stored(),
                                      DiscoveredWithDns("modules.example.net").stored()};
  for (const Bytes& record : records) {
    Saver s(record);
    s.fields.Command2.click();
    ASSERT_EQ(s.sent().size(), 1u);
    EXPECT_EQ(s.sent()[0], ExpectedSett(record));
    EXPECT_EQ(s.windows_opened, std::vector<std::int32_t>{operation_state::kSaving});
    EXPECT_TRUE(s.dialogs.messages.empty());
  }
}

TEST(SettingsSaveTest, WritesFlagsAndCodesInTheToolsOwnValues) {
  TestRecord module = DiscoveredWithDns("x");
  module.debug_off = 7;
  module.dhcp = 2;
  module.udp_mode = 3;
  module.dns = 2;
  module.baud_code = 0x00;
  Saver s(module.stored());
  EXPECT_EQ(s.fields.cboSpeed2.SelectedText(), "1200");
  s.save.SaveBoardSettings();
  ASSERT_EQ(s.sent().size(), 1u);
  EXPECT_EQ(s.SentField(kDebugOff, 1), Bytes{1});
  EXPECT_EQ(s.SentField(kDhcpEnabled, 4), (Bytes{0, 0, 0, 0}));  // DHCP, UDP, connected, DNS
  EXPECT_EQ(s.SentField(kDnsServerIp, 36), Bytes(36, 0));
  EXPECT_EQ(s.SentField(kBaudCode, 1), Bytes{0xA0});

  Saver debug_on(Discovered());
  debug_on.fields.chkDebug.SetValue(1);
  debug_on.fields.OptionDHCP.select(1);
  debug_on.fields.chkUDPMode.SetValue(0);
  debug_on.fields.optClientMode.select(2);
  debug_on.save.SaveBoardSettings();
  ASSERT_EQ(debug_on.sent().size(), 1u);
  EXPECT_EQ(debug_on.SentField(kDebugOff, 1), Bytes{0});
  EXPECT_EQ(debug_on.SentField(kDhcpEnabled, 2), (Bytes{1, 0}));
  EXPECT_EQ(debug_on.SentField(6, 1), Bytes{2});
}

struct FieldCase {
  const char* name;
  TextBox SettingsFields::*box;
  std::string text;
  std::size_t offset;  // where an accepted text lands
  Bytes bytes;         // empty when the save must stop
  std::string message;
  bool focus;
};

TEST(SettingsSaveTest, ChecksEachFieldWithItsMessageAndFocus) {
  const std::vector<FieldCase> cases = {
      {"port max", &SettingsFields::txtPort, "65535", kLocalPort, {0xFF, 0xFF}, "", false},
      {"port 256", &SettingsFields::txtPort, "256", kLocalPort, {0x01, 0x00}, "", false},
      {"port sign", &SettingsFields::txtPort, "+80", kLocalPort, {0x00, 80}, "", false},
      {"port too big", &SettingsFields::txtPort, "65536", 0, {}, kSaveFailed, false},
      {"port negative", &SettingsFields::txtPort, "-1", 0, {}, kSaveFailed, false},
      {"port blank", &SettingsFields::txtPort, " 80", 0, {}, kSaveFailed, false},
      {"port hex", &SettingsFields::txtPort, "0x10", 0, {}, kSaveFailed, false},
      {"port huge", &SettingsFields::txtPort, "99999999999999999999", 0, {}, kSaveFailed, false},
      {"idle empty", &SettingsFields::txtITime, "", 0, {}, kSaveFailed, false},
      {"idle", &SettingsFields::txtITime, "65534", kIdleTime, {0xFF, 0xFE}, "", false},
      {"size 300", &SettingsFields::txtDSize, "300", kPackingSize, {0x01, 0x2C}, "", false},
      {"size max", &SettingsFields::txtDSize, "32767", kPackingSize, {0x7F, 0xFF}, "", false},
      {"size 40000", &SettingsFields::txtDSize, "40000", 0, {}, kSaveFailed, false},
      {"time 40000", &SettingsFields::txtDTime, "40000", kPackingTime, {0x9C, 0x40}, "", false},
      {"char d", &SettingsFields::txtDChar, "d", kPackingChar, {0x0D}, "", false},
      {"char ff", &SettingsFields::txtDChar, "fF", kPackingChar, {0xFF}, "", false},
      {"char g", &SettingsFields::txtDChar, "g", 0, {}, kSaveFailed, false},
      {"char empty", &SettingsFields::txtDChar, "", 0, {}, kSaveFailed, false},
      {"char three", &SettingsFields::txtDChar, "100", 0, {}, kSaveFailed, false},
      {"ip", &SettingsFields::txtIP, "010.0.0.255", kLocalIp, {10, 0, 0, 255}, "", false},
      {"ip three parts", &SettingsFields::txtIP, "192.168.2", 0, {}, kInvalidIp, true},
      {"ip part > 255", &SettingsFields::txtIP, "192.168.256.1", 0, {}, kInvalidIp, true},
      {"ip empty part", &SettingsFields::txtIP, "192..2.20", 0, {}, kInvalidIp, true},
      {"ip trailing dot", &SettingsFields::txtIP, "192.168.2.20.", 0, {}, kInvalidIp, true},
      {"ip negative", &SettingsFields::txtIP, "192.168.-2.20", 0, {}, kInvalidIp, true},
      {"ip empty", &SettingsFields::txtIP, "", 0, {}, kInvalidIp, true},
      {"ip beyond 16 bits", &SettingsFields::txtIP, "192.168.40000.1", 0, {}, kSaveFailed, false},
      {"subnet letters", &SettingsFields::txtSubnet, "255.abc.0.0", 0, {}, kSaveFailed, false},
      {"subnet five parts",
       &SettingsFields::txtSubnet,
       "255.255.255.0.0",
       0,
       {},
       "Invalid Subnet Mask.",
       true},
      {"gateway", &SettingsFields::txtGW, "1.2.3", 0, {}, "Invalid Gateway Address.", true},
      {"server ip",
       &SettingsFields::txtServerIP,
       "10.0.0.300",
       0,
       {},
       "Invalid Server IP Address.",
       true},
      {"server ip ok",
       &SettingsFields::txtServerIP,
       "10.9.8.7",
       kServerIp,
       {10, 9, 8, 7},
       "",
       false},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    Saver s(Discovered());
    TextBox& box = s.fields.*c.box;
    box.SetText(c.text);
    s.fields.Command2.click();
    if (c.bytes.empty()) {
      EXPECT_EQ(s.dialogs.texts(), std::vector<std::string>{c.message});
      EXPECT_EQ(s.focused,
                c.focus ? std::vector<std::string>{box.name()} : std::vector<std::string>{});
      s.ExpectNothingSent();
    } else {
      ASSERT_EQ(s.sent().size(), 1u);
      EXPECT_EQ(s.SentField(c.offset, c.bytes.size()), c.bytes);
      EXPECT_TRUE(s.dialogs.messages.empty());
      EXPECT_TRUE(s.focused.empty());
    }
  }
}

TEST(SettingsSaveTest, ARefusedSaveLeavesTheEarlierFieldsWritten) {
  Saver s(Discovered());
  s.fields.txtIP.SetText("10.0.0.9");
  s.fields.txtSubnet.SetText("255.254.300.0");
  s.fields.txtGW.SetText("10.0.0.1");
  s.save.SaveBoardSettings();
  const Bytes record = s.Record();
  EXPECT_EQ(Bytes(record.begin() + kLocalIp, record.begin() + kLocalIp + 4), (Bytes{10, 0, 0, 9}));
  EXPECT_EQ(Bytes(record.begin() + kSubnetMask, record.begin() + kSubnetMask + 4),
            (Bytes{255, 254, 255, 0}));
  EXPECT_EQ(Bytes(record.begin() + kGateway, record.begin() + kGateway + 4),
            (Bytes{192, 168, 2, 1}));
  EXPECT_EQ(record[kConnected], 0);
  EXPECT_EQ(s.dialogs.texts(), std::vector<std::string>{"Invalid Subnet Mask."});
  s.ExpectNothingSent();
}

TEST(SettingsSaveTest, DisabledBoxesAreCheckedButNeverFocused) {
  // Emptied while "Static" was chosen, then "DHCP" disables the box.
  Saver refused(Discovered());
  refused.fields.txtIP.SetText("");
  refused.fields.OptionDHCP.select(1);
  ASSERT_FALSE(refused.fields.txtIP.enabled());
  refused.fields.Command2.click();
  EXPECT_EQ(refused.dialogs.texts(), std::vector<std::string>{kInvalidIp});
  EXPECT_TRUE(refused.focused.empty());
  refused.ExpectNothingSent();

  Saver accepted(Discovered());
  accepted.fields.OptionDHCP.select(1);
  accepted.fields.txtGW.SetText("10.0.0.254");
  accepted.fields.Command2.click();
  ASSERT_EQ(accepted.sent().size(), 1u);
  EXPECT_EQ(accepted.SentField(kGateway, 4), (Bytes{10, 0, 0, 254}));
  EXPECT_EQ(accepted.SentField(kDhcpEnabled, 1), Bytes{1});
}

TEST(SettingsSaveTest, DnsDecidesWhatTheDnsFieldsCarry) {
  struct Case {
    const char* name;
    bool dns;
    std::string dns_server;
    std::string domain;
    std::string server_ip;
    Bytes dns_bytes;  // sent DnsServerIp + ServerDomain; empty when the save must stop
    std::string message;
    std::vector<std::string> focused;
  };
  Bytes domain32(kDomain32.begin(), kDomain32.end());
  Bytes ok = {1, 2, 3, 4, 'h', 'o', 's', 't'};
  ok.resize(36, 0);
  Bytes latin = {1, 2, 3, 4, 'c', 'a', 'f', 0xE9};
  latin.resize(36, 0);
  Bytes exact = {1, 2, 3, 4};
  exact.insert(exact.end(), domain32.begin(), domain32.end());
  const std::vector<Case> cases = {
      {"on", true, "1.2.3.4", "host", "10.0.0.4", ok, "", {}},
      {"on, code page", true, "1.2.3.4", "caf\xC3\xA9", "10.0.0.4", latin, "", {}},
      {"on, 32 bytes", true, "1.2.3.4", kDomain32, "10.0.0.4", exact, "", {}},
      {"on, 33 bytes", true, "1.2.3.4", kDomain32 + "6", "10.0.0.4", {}, kSaveFailed, {}},
      {"on, empty domain", true, "1.2.3.4", "", "10.0.0.4", {}, kSaveFailed, {}},
      {"on, bad server",
       true,
       "1.2.3",
       "host",
       "10.0.0.4",
       {},
       "Invalid DNS Server IP Address.",
       {"txt_DNS_ServerIP"}},
      {"on, server ip still read",
       true,
       "1.2.3.4",
       "host",
       "10.0.0",
       {},
       "Invalid Server IP Address.",
       {}},
      {"off", false, "junk", "", "10.0.0.4", Bytes(36, 0), "", {}},
      {"off, server ip read",
       false,
       "1.2.3.4",
       "host",
       "10.0.0",
       {},
       "Invalid Server IP Address.",
       {"txtServerIP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Saver s(DiscoveredWithDns("previous.example").stored());
    s.fields.ChkDNS.SetValue(c.dns ? 1 : 0);
    s.fields.txt_DNS_ServerIP.SetText(c.dns_server);
    s.fields.txtServer_Domain.SetText(c.domain);
    s.fields.txtServerIP.SetText(c.server_ip);
    s.fields.Command2.click();
    if (c.dns_bytes.empty()) {
      EXPECT_EQ(s.dialogs.texts(), std::vector<std::string>{c.message});
      EXPECT_EQ(s.focused, c.focused);
      s.ExpectNothingSent();
    } else {
      ASSERT_EQ(s.sent().size(), 1u);
      EXPECT_EQ(s.SentField(kDnsEnabled, 1), Bytes{static_cast<std::uint8_t>(c.dns)});
      EXPECT_EQ(s.SentField(kDnsServerIp, 36), c.dns_bytes);
      EXPECT_TRUE(s.dialogs.messages.empty());
    }
  }

  // A name that does not fit keeps its first 32 bytes in the working copy.
  Saver s(DiscoveredWithDns("previous.example").stored());
  s.fields.txtServer_Domain.SetText(kDomain32 + "6");
  s.save.SaveBoardSettings();
  EXPECT_EQ(
      Bytes(s.state.SelectedBoard.ServerDomain.begin(), s.state.SelectedBoard.ServerDomain.end()),
      domain32);
}

TEST(SettingsSaveTest, ListsGiveTheirSelectedData) {
  // Seven data bits and no parity stop the fill at the parity; the save takes "Odd".
  TestRecord seven_bits = DiscoveredModule();
  seven_bits.data_bits = 7;
  seven_bits.parity = 0;
  Saver s(seven_bits.stored());
  ASSERT_EQ(s.dialogs.texts(), std::vector<std::string>{"Invalid parameter's value."});
  s.fields.Command2.click();
  ASSERT_EQ(s.sent().size(), 1u);
  EXPECT_EQ(s.SentField(kDataBits, 4), (Bytes{7, 1, 1, 0}));  // the failed fill left flow "None"
  EXPECT_EQ(s.dialogs.messages.size(), 1u);

  Saver none_selected(Discovered());
  none_selected.fields.cboFlow.SetListIndex(-1);
  none_selected.save.SaveBoardSettings();
  EXPECT_EQ(none_selected.dialogs.texts(), std::vector<std::string>{kSaveFailed});
  none_selected.ExpectNothingSent();
  EXPECT_EQ(none_selected.Record()[kFlowControl], 2);
}

TEST(SettingsSaveTest, NothingHappensBeforeABoardIsShown) {
  SettingsFields fields;
  BoardState state;
  FakeDialogs dialogs;
  RecordingDiagnostics diagnostics;
  SettingsEditor editor(fields, state, dialogs, diagnostics);
  editor.FillSelectionLists();
  int windows = 0;
  FakeEventLoop loop;
  FakeSocketFactory sockets;
  FakeNetworkInterfaces interfaces{{Lan("lan0", 2, "10.77.0.1/24")}};
  ConfigChannel channel{sockets, interfaces, diagnostics};
  FunctionStatusHost host{[&] { ++windows; }};
  SettingsSave save(fields, state, dialogs, channel, loop, host, diagnostics);
  fields.Command4.click();
  fields.Command2.click();
  EXPECT_TRUE(sockets.socket("WinsockUDP").sent().empty());
  EXPECT_EQ(windows, 0);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(state.SelectedBoard, BoardConfig{});
  EXPECT_EQ(state.OperationState, operation_state::kIdle);
}

TEST(SettingsSaveTest, DirectSearchSendsNothingButOpensTheStatusWindow) {
  Saver s(Discovered());
  s.fields.chkDirect.SetValue(1);
  s.fields.Command2.click();
  EXPECT_TRUE(s.sent().empty());
  EXPECT_EQ(s.windows_opened, std::vector<std::int32_t>{operation_state::kSaving});
  EXPECT_TRUE(s.dialogs.messages.empty());
}

TEST(SettingsSaveTest, AFailedSendStaysSavingWithoutAStatusWindow) {
  Saver s(Discovered());
  s.FailSend();
  s.fields.Command2.click();
  EXPECT_EQ(s.dialogs.texts(), std::vector<std::string>{kSaveFailed});
  EXPECT_TRUE(s.windows_opened.empty());
  EXPECT_EQ(s.state.OperationState, operation_state::kSaving);
}

TEST(SettingsSaveTest, BoardUpdateKeepsTheSentRecordForTheMatchingBoard) {
  std::array<std::uint8_t, kStoredRecordSize> answer{};
  const Bytes mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  std::copy(mac.begin(), mac.end(), answer.begin());
  answer[6] = 0x02;  // the rest of the answer is not taken

  // Another MAC, or no entry under the key: nothing changes.
  {
    Saver s(Discovered());
    s.save.SaveBoardSettings();
    auto other = answer;
    other[5] = 0x5F;
    s.save.BoardUpdate(other);
    EXPECT_EQ(s.state.BoardTable.at(kKey), Discovered());
    EXPECT_EQ(s.state.OperationState, operation_state::kSaving);

    s.state.BoardTable.clear();
    s.state.BoardTable["00:00:00:00:00:01"] = Discovered();
    s.save.BoardUpdate(answer);
    EXPECT_EQ(s.state.BoardTable.size(), 1u);
    EXPECT_EQ(s.state.OperationState, operation_state::kSaving);
    EXPECT_TRUE(s.dialogs.messages.empty());
  }

  Saver s(Discovered());
  s.fields.txtPort.SetText("8000");
  s.save.SaveBoardSettings();
  ASSERT_EQ(s.sent().size(), 1u);
  s.save.BoardUpdate(answer);
  EXPECT_EQ(s.state.OperationState, operation_state::kSaved);
  const Bytes sett = s.sent()[0];
  EXPECT_EQ(s.state.BoardTable.at(kKey), Bytes(sett.begin() + 4, sett.end()));

  // The next fill shows the saved record, which was sent as not connected.
  s.fields.txtPort.SetText("1");
  s.fields.ListBoards.ClickItem(kKey);
  EXPECT_EQ(s.fields.txtConnect.text(), "Not Connected");
  EXPECT_EQ(s.fields.txtPort.text(), "8000");
  EXPECT_EQ(s.dialogs.messages.size(), 0u);
}

}  // namespace
}  // namespace lanthorn::testing
