#include "config/settings_save.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/show_info.h"
#include "config/config_messages.h"
#include "config/config_transport.h"

namespace lanthorn {

namespace {

constexpr char kInvalidParameterValue[] = "Invalid parameter value.";
constexpr char kInvalidIp[] = "Invalid IP Address.";
constexpr char kInvalidSubnet[] = "Invalid Subnet Mask.";
constexpr char kInvalidGateway[] = "Invalid Gateway Address.";
constexpr char kInvalidServerIp[] = "Invalid Server IP Address.";
constexpr char kInvalidDnsServerIp[] = "Invalid DNS Server IP Address.";

// Address parts are read as 16-bit numbers; a value outside that is no address part at all.
constexpr long kPartMin = -32768;
constexpr long kPartMax = 32767;
constexpr long kTwoByteMax = 65535;
constexpr long kPackingSizeMax = 32767;

// An address the user must correct: its message names the field and the focus goes to it.
class FieldRefused : public std::runtime_error {
 public:
  FieldRefused(const char* message, TextBox& box) : std::runtime_error(message), box_(box) {}
  TextBox& box() const { return box_; }

 private:
  TextBox& box_;
};

// Every other failure of the save; they all share one message.
class SaveFailure : public std::runtime_error {
 public:
  SaveFailure() : std::runtime_error(kInvalidParameterValue) {}
};

bool Checked(const CheckBox& box) { return box.value() == 1; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Plain decimal digits with an optional leading sign, within [min, max].
std::optional<long> ParseDecimal(std::string_view text, long min, long max) {
  const bool negative = !text.empty() && text.front() == '-';
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (negative) value = -value;
  if (value < min || value > max) return std::nullopt;
  return static_cast<long>(value);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t dot = text.find(separator); dot != std::string_view::npos;
       dot = text.find(separator, start)) {
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// Stores each accepted part at once, so a refusal at a later part leaves the earlier bytes
// of the field changed.
void ReadAddress(TextBox& box, Address& field, const char* message) {
  const std::vector<std::string_view> parts = Split(box.text(), '.');
  if (parts.size() != field.size()) throw FieldRefused(message, box);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) throw FieldRefused(message, box);
    const std::optional<long> value = ParseDecimal(parts[i], kPartMin, kPartMax);
    if (!value) throw SaveFailure();
    if (*value < 0 || *value > 255) throw FieldRefused(message, box);
    field[i] = static_cast<std::uint8_t>(*value);
  }
}

std::uint16_t ReadNumber(const TextBox& box, long max) {
  const std::optional<long> value = ParseDecimal(box.text(), 0, max);
  if (!value) throw SaveFailure();
  return static_cast<std::uint16_t>(*value);
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::uint8_t ReadHexByte(const std::string& text) {
  if (text.empty() || text.size() > 2) throw SaveFailure();
  int value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) throw SaveFailure();
    value = value * 16 + digit;
  }
  return static_cast<std::uint8_t>(value);
}

// A name of exactly 32 bytes fills the field without a terminating zero; a longer one fails
// after its first 32 bytes are stored.
void ReadDomain(const std::string& text, std::array<std::uint8_t, kDomainSize>& field) {
  if (text.empty()) throw SaveFailure();
  const Bytes encoded = EncodeWindows1252(text);
  const std::size_t stored = std::min(encoded.size(), field.size());
  field.fill(0);
  std::copy_n(encoded.begin(), stored, field.begin());
  if (encoded.size() > field.size()) throw SaveFailure();
}

std::uint8_t SelectedDatum(const ComboBox& list) {
  return static_cast<std::uint8_t>(list.selectedData());
}

}  // namespace

SettingsSave::SettingsSave(SettingsFields& fields, BoardState& state, Dialogs& dialogs,
                           ConfigSender& sender, StatusWindowHost& host)
    : fields_(fields), state_(state), dialogs_(dialogs), sender_(sender), host_(host) {
  fields_.Command2.clicked.connect([this] { SaveBoardSettings(); });
}

void SettingsSave::SaveBoardSettings() {
  if (state_.BoardSelected == kFalse) return;
  try {
    EncodeFields();
    state_.OperationState = operation_state::kSaving;
    const Bytes message = BuildSettMessage(state_.SelectedBoard);
    if (!Checked(fields_.chkDirect)) sender_.Broadcast(message);
    host_.ShowMsgWindow();
  } catch (const FieldRefused& refused) {
    ShowInfo(dialogs_, refused.what());
    if (refused.box().enabled()) refused.box().setFocus();
  } catch (const std::exception&) {
    ShowInfo(dialogs_, kInvalidParameterValue);
  }
}

// Writes each field into SelectedBoard as soon as it is read; a failure leaves the fields
// before it changed.
void SettingsSave::EncodeFields() {
  SettingsFields& f = fields_;
  BoardConfig& board = state_.SelectedBoard;

  board.DebugOff = Checked(f.chkDebug) ? 0 : 1;
  board.DhcpEnabled = f.OptionDHCP.selected() == address_option::kDhcp ? 1 : 0;
  board.UdpMode = Checked(f.chkUDPMode) ? 1 : 0;
  board.Connected = 0;
  ReadAddress(f.txtIP, board.LocalIp, kInvalidIp);
  ReadAddress(f.txtSubnet, board.SubnetMask, kInvalidSubnet);
  ReadAddress(f.txtGW, board.Gateway, kInvalidGateway);
  board.LocalPort = ReadNumber(f.txtPort, kTwoByteMax);
  const int mode = f.optClientMode.selected();
  board.OpMode = mode == mode_option::kClient ? 0 : mode == mode_option::kMixed ? 1 : 2;
  // Read even while DNS is on and the box is disabled.
  ReadAddress(f.txtServerIP, board.ServerIp, kInvalidServerIp);
  const bool dns = Checked(f.ChkDNS);
  board.DnsEnabled = dns ? 1 : 0;
  if (dns) {
    ReadAddress(f.txt_DNS_ServerIP, board.DnsServerIp, kInvalidDnsServerIp);
    ReadDomain(f.txtServer_Domain.text(), board.ServerDomain);
  } else {
    board.DnsServerIp.fill(0);
    board.ServerDomain.fill(0);
  }
  board.ServerPort = ReadNumber(f.txtServerPort, kTwoByteMax);
  board.IdleTime = ReadNumber(f.txtITime, kTwoByteMax);
  board.PackingTime = ReadNumber(f.txtDTime, kTwoByteMax);
  board.PackingSize = ReadNumber(f.txtDSize, kPackingSizeMax);
  board.PackingChar = ReadHexByte(f.txtDChar.text());
  board.BaudCode = SelectedDatum(f.cboSpeed2);
  board.DataBits = SelectedDatum(f.cboDataBits);
  board.Parity = SelectedDatum(f.cboParity);
  board.StopBits = SelectedDatum(f.cboStopBits);
  board.FlowControl = SelectedDatum(f.cboFlow);
  board.MarkSaved();
}

void SettingsSave::BoardUpdate(const std::array<std::uint8_t, kStoredRecordSize>& record) {
  const MacBytes& mac = state_.SelectedBoard.Mac;
  if (!std::equal(mac.begin(), mac.end(), record.begin())) return;
  const auto entry = state_.BoardTable.find(state_.SelectedBoardKey);
  if (entry == state_.BoardTable.end()) return;
  // The table keeps the record that was sent, not the module's answer.
  const std::array<std::uint8_t, kRecordSize> sent = state_.SelectedBoard.Encode();
  entry->second.assign(sent.begin(), sent.end());
  state_.OperationState = operation_state::kSaved;
}

}  // namespace lanthorn
