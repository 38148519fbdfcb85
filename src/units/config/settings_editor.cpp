#include "config/settings_editor.h"

#include <exception>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "common/show_info.h"
#include "platform/failures.h"

namespace lanthorn {

namespace {

constexpr char kFillFailed[] = "Invalid parameter's value.";

constexpr char kSevenDataBits[] = "7";

struct NamedDatum {
  const char* text;
  long data;
};
constexpr NamedDatum kDataBitsEntries[] = {{"7", 7}, {"8", 8}};
constexpr NamedDatum kStopBitsEntries[] = {{"1", 1}};
constexpr long kNoParity = 0;
constexpr NamedDatum kParityEntries[] = {{"None", kNoParity}, {"Odd", 1}, {"Even", 2}};
constexpr NamedDatum kFlowEntries[] = {{"None", 0}, {"Xon/Xoff", 1}, {"CTS/RTS", 2}};

template <std::size_t N>
void FillList(ComboBox& list, const NamedDatum (&entries)[N]) {
  list.clear();
  for (const NamedDatum& entry : entries) list.AddItem(entry.text, entry.data);
}

bool Checked(const CheckBox& box) { return box.value() == 1; }

// Preset values.
constexpr char kPresetIp[] = "192.168.2.20";
constexpr char kPresetSubnet[] = "255.255.255.0";
constexpr char kPresetGateway[] = "192.168.2.1";
constexpr char kPresetServerIp[] = "192.168.2.4";
constexpr char kPresetPort[] = "10003";
constexpr char kPresetServerPort[] = "8083";
constexpr char kPresetIdleTime[] = "0";
constexpr char kPresetPackingChar[] = "00";
constexpr int kPresetBaudIndex = 4;      // "19200"
constexpr int kPresetDataBitsIndex = 1;  // "8"

}  // namespace

SettingsEditor::SettingsEditor(SettingsFields& fields, BoardState& state, Dialogs& dialogs,
                               Diagnostics& diagnostics)
    : fields_(fields), state_(state), dialogs_(dialogs), diagnostics_(diagnostics) {
  fields_.OptionDHCP.clicked.connect([this](int index) { DhcpOptionRule(index); });
  fields_.chkDHCP.clicked.connect([this] { DhcpCheckRule(); });
  fields_.ChkDNS.clicked.connect([this] { DnsRule(); });
  fields_.cboDataBits.clicked.connect([this] { DataBitsRule(); });
  fields_.Command4.clicked.connect([this] { Preset(); });
  fields_.ListBoards.item_clicked.connect(
      [this](const std::string& key) { ShowBoardSettings(key); });
  fields_.chkDirect.clicked.connect(
      [this] { fields_.txtDirectIP.SetVisible(Checked(fields_.chkDirect)); });
  state_.board_rewritten.connect([this](const std::string& key) {
    if (state_.BoardSelected == kTrue && key == state_.SelectedBoardKey) ShowBoardSettings(key);
  });
}

void SettingsEditor::FillSelectionLists() {
  fields_.cboSpeed2.clear();
  for (const BaudEntry& entry : kBaudTable) {
    fields_.cboSpeed2.AddItem(std::to_string(entry.rate), entry.code);
  }
  FillList(fields_.cboDataBits, kDataBitsEntries);
  FillList(fields_.cboStopBits, kStopBitsEntries);
  FillList(fields_.cboParity, kParityEntries);
  FillList(fields_.cboFlow, kFlowEntries);
}

void SettingsEditor::ShowBoardSettings(const std::string& key) {
  // Stays set even when the fill fails, so a save remains possible.
  state_.BoardSelected = kTrue;
  try {
    const BoardConfig board = BoardConfig::Decode(state_.BoardTable.at(key));
    state_.SelectedBoardKey = key;
    state_.SelectedBoard = board;
    ShowFields();
  } catch (const std::exception& failure) {
    // A record the controls cannot show is expected; anything else is a fault.
    ReportUnexpected<ControlError, std::out_of_range, std::invalid_argument>(
        diagnostics_, "ShowBoardSettings", failure);
    if (!fields_.cboFlow.entries().empty()) fields_.cboFlow.SetListIndex(0);
    ShowInfo(dialogs_, kFillFailed);
  }
}

// One control after the other; a value that has no control to show it throws and leaves
// the later controls as they were.
void SettingsEditor::ShowFields() {
  SettingsFields& f = fields_;
  const BoardConfig& board = state_.SelectedBoard;

  f.txtVersion.SetText(VersionText(board.FirmwareVersion));
  f.chkDebug.SetValue(board.DebugOff == 0 ? 1 : 0);
  const bool dhcp = board.DhcpEnabled == 1;
  f.OptionDHCP.select(dhcp ? address_option::kDhcp : address_option::kStatic);
  f.chkDHCP.SetValue(dhcp ? 1 : 0);
  f.chkUDPMode.SetValue(board.UdpMode == 1 ? 1 : 0);
  f.txtConnect.SetText(ConnectedText(board.Connected));
  f.txtIP.SetText(AddressText(board.LocalIp));
  f.txtSubnet.SetText(AddressText(board.SubnetMask));
  f.txtGW.SetText(AddressText(board.Gateway));
  f.txtPort.SetText(std::to_string(board.LocalPort));
  f.optClientMode.select(board.OpMode);
  f.txt_DNS_ServerIP.SetText(AddressText(board.DnsServerIp));
  f.txtServer_Domain.SetText(DomainText(board.ServerDomain));
  f.ChkDNS.SetValue(board.DnsEnabled == 1 ? 1 : 0);
  f.txtServerIP.SetText(AddressText(board.ServerIp));
  f.txtServerPort.SetText(std::to_string(board.ServerPort));
  f.txtITime.SetText(std::to_string(board.IdleTime));
  f.txtDTime.SetText(std::to_string(board.PackingTime));
  f.txtDSize.SetText(std::to_string(board.PackingSize));
  f.txtDChar.SetText(PackingCharText(board.PackingChar));

  int baud_index = 0;  // a code no entry carries shows as the first entry
  const auto& speeds = f.cboSpeed2.entries();
  for (std::size_t i = 0; i < speeds.size(); ++i) {
    if (speeds[i].data == board.BaudCode) {
      baud_index = static_cast<int>(i);
      break;
    }
  }
  f.cboSpeed2.SetListIndex(baud_index);

  // The data bits go first: their rule rebuilds the parity list looked up next.
  f.cboDataBits.SelectText(std::to_string(board.DataBits));
  f.cboStopBits.SelectText(std::to_string(board.StopBits));
  f.cboParity.SelectText(ParityText(board.Parity));
  f.cboFlow.SetListIndex(board.FlowControl);

  const int mode = f.optClientMode.selected();
  f.Label25.SetVisible(mode == mode_option::kMixed || mode == mode_option::kServer);
}

void SettingsEditor::Preset() {
  SettingsFields& f = fields_;
  f.txtIP.SetText(kPresetIp);
  f.txtSubnet.SetText(kPresetSubnet);
  f.txtGW.SetText(kPresetGateway);
  f.txtServerIP.SetText(kPresetServerIp);
  f.optClientMode.select(mode_option::kClient);
  f.txtPort.SetText(kPresetPort);
  f.txtServerPort.SetText(kPresetServerPort);
  f.txtITime.SetText(kPresetIdleTime);
  f.txtDChar.SetText(kPresetPackingChar);
  f.cboSpeed2.SetListIndex(kPresetBaudIndex);
  f.cboDataBits.SetListIndex(kPresetDataBitsIndex);
  f.cboParity.SetListIndex(0);
  f.cboFlow.SetListIndex(0);
  f.cboStopBits.SetListIndex(0);
  f.chkDHCP.SetValue(1);
}

void SettingsEditor::SetAddressBoxesEnabled(bool enabled) {
  for (Control* control : std::initializer_list<Control*>{
           &fields_.Label6, &fields_.Label4, &fields_.txtIP, &fields_.txtSubnet, &fields_.txtGW}) {
    control->SetEnabled(enabled);
  }
}

void SettingsEditor::DhcpOptionRule(int index) {
  SetAddressBoxesEnabled(index == address_option::kStatic);
}

void SettingsEditor::DhcpCheckRule() { SetAddressBoxesEnabled(!Checked(fields_.chkDHCP)); }

void SettingsEditor::DnsRule() {
  const bool dns = Checked(fields_.ChkDNS);
  fields_.txt_DNS_ServerIP.SetEnabled(dns);
  fields_.txtServer_Domain.SetEnabled(dns);
  fields_.Label18.SetEnabled(dns);
  fields_.Label15.SetEnabled(dns);
  fields_.Label10.SetEnabled(!dns);
  fields_.txtServerIP.SetEnabled(!dns);
}

void SettingsEditor::DataBitsRule() {
  ComboBox& parity = fields_.cboParity;
  parity.clear();
  // Seven data bits need a parity bit, so "None" is not offered with them.
  const bool seven_bits = fields_.cboDataBits.SelectedText() == kSevenDataBits;
  for (const NamedDatum& entry : kParityEntries) {
    if (!(seven_bits && entry.data == kNoParity)) parity.AddItem(entry.text, entry.data);
  }
  parity.SetListIndex(0);
}

}  // namespace lanthorn
