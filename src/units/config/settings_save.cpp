#include "config/settings_save.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "common/show_info.h"
#include "platform/failures.h"

namespace lanthorn {

namespace {

bool Checked(const CheckBox& box) { return box.value() == 1; }

// The chosen entry's code; nothing when no entry is chosen.
std::optional<long> SelectedDatum(const ComboBox& list) {
  try {
    return list.SelectedData();
  } catch (const ControlError&) {
    return std::nullopt;
  }
}

}  // namespace

SettingsSave::SettingsSave(SettingsFields& fields, BoardState& state, Dialogs& dialogs,
                           ConfigChannel& channel, EventLoop& loop, StatusWindowHost& host,
                           Diagnostics& diagnostics)
    : fields_(fields),
      state_(state),
      dialogs_(dialogs),
      host_(host),
      diagnostics_(diagnostics),
      write_(channel, loop, *this) {
  fields_.Command2.clicked.connect([this] { SaveBoardSettings(); });
}

void SettingsSave::SaveBoardSettings() {
  if (state_.BoardSelected == kFalse) return;
  try {
    // Each field goes into SelectedBoard as soon as it is read; a failure leaves the fields
    // before it changed.
    ApplySettings(ReadFields(), state_.SelectedBoard);
    state_.BeginSave();
    SettingsWriteOptions options;
    options.wait_ms = 0;  // the status window decides when the result is due
    options.send = !Checked(fields_.chkDirect);
    options.route = BoardRoute{state_.InterfaceIndexOf(state_.SelectedBoardKey)};
    write_.Start(state_.SelectedBoard, options);
    host_.ShowMsgWindow();
    write_.Cancel();
  } catch (const AddressRefused& refused) {
    ShowInfo(dialogs_, refused.what());
    TextBox& box = BoxOf(refused.field());
    if (box.enabled()) box.SetFocus();
  } catch (const std::exception& failure) {
    ReportUnexpected<InvalidSetting, SocketError, ModuleBusy, ControlError>(
        diagnostics_, "SaveBoardSettings", failure);
    write_.Cancel();
    ShowInfo(dialogs_, kInvalidParameterValue);
  }
}

SettingsValues SettingsSave::ReadFields() const {
  const SettingsFields& f = fields_;
  SettingsValues v;
  v.debug = Checked(f.chkDebug);
  v.dhcp = f.OptionDHCP.selected() == address_option::kDhcp;
  v.udp_mode = Checked(f.chkUDPMode);
  v.local_ip = f.txtIP.text();
  v.subnet_mask = f.txtSubnet.text();
  v.gateway = f.txtGW.text();
  v.local_port = f.txtPort.text();
  const int mode = f.optClientMode.selected();
  v.op_mode = mode == mode_option::kClient ? 0 : mode == mode_option::kMixed ? 1 : 2;
  v.server_ip = f.txtServerIP.text();
  v.dns = Checked(f.ChkDNS);
  v.dns_server_ip = f.txt_DNS_ServerIP.text();
  v.server_domain = f.txtServer_Domain.text();
  v.server_port = f.txtServerPort.text();
  v.idle_time = f.txtITime.text();
  v.packing_time = f.txtDTime.text();
  v.packing_size = f.txtDSize.text();
  v.packing_char = f.txtDChar.text();
  v.baud_code = SelectedDatum(f.cboSpeed2);
  v.data_bits = SelectedDatum(f.cboDataBits);
  v.parity = SelectedDatum(f.cboParity);
  v.stop_bits = SelectedDatum(f.cboStopBits);
  v.flow_control = SelectedDatum(f.cboFlow);
  return v;
}

TextBox& SettingsSave::BoxOf(AddressField field) {
  switch (field) {
    case AddressField::kLocalIp:
      return fields_.txtIP;
    case AddressField::kSubnetMask:
      return fields_.txtSubnet;
    case AddressField::kGateway:
      return fields_.txtGW;
    case AddressField::kServerIp:
      return fields_.txtServerIP;
    case AddressField::kDnsServerIp:
      break;
  }
  return fields_.txt_DNS_ServerIP;
}

// The window takes a SETC only while its save is in progress.
void SettingsSave::OnSettingsWriteResult(const SettingsWriteResult& result) {
  if (result.outcome != SettingsWriteResult::Outcome::kConfirmed || !result.answer) return;
  if (state_.OperationState != operation_state::kSaving) return;
  BoardUpdate(result.answer->record);
}

void SettingsSave::BoardUpdate(const std::array<std::uint8_t, kStoredRecordSize>& record) {
  const MacBytes& mac = state_.SelectedBoard.Mac;
  if (!std::equal(mac.begin(), mac.end(), record.begin())) return;
  const auto entry = state_.BoardTable.find(state_.SelectedBoardKey);
  if (entry == state_.BoardTable.end()) return;
  // The table keeps the record that was sent, not the module's answer.
  const std::array<std::uint8_t, kRecordSize> sent = state_.SelectedBoard.Encode();
  entry->second.assign(sent.begin(), sent.end());
  state_.SaveConfirmed();
  state_.board_changed.notify(entry->first);
}

}  // namespace lanthorn
