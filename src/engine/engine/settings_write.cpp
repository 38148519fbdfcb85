#include "engine/settings_write.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/address_text.h"

namespace lanthorn {

namespace {

// Address parts are read as 16-bit numbers; a value outside that is no address part at all.
constexpr long kPartMin = -32768;
constexpr long kPartMax = 32767;
constexpr long kTwoByteMax = 65535;
constexpr long kPackingSizeMax = 32767;

const char* AddressMessage(AddressField field) {
  switch (field) {
    case AddressField::kLocalIp:
      return "Invalid IP Address.";
    case AddressField::kSubnetMask:
      return "Invalid Subnet Mask.";
    case AddressField::kGateway:
      return "Invalid Gateway Address.";
    case AddressField::kServerIp:
      return "Invalid Server IP Address.";
    case AddressField::kDnsServerIp:
      return "Invalid DNS Server IP Address.";
  }
  return "";
}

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

// Stores each accepted part at once, so a refusal at a later part leaves the earlier bytes
// of the field changed.
void ReadAddress(const std::string& text, Address& field, AddressField which) {
  const std::vector<std::string_view> parts = AddressParts(text);
  if (parts.size() != field.size()) throw AddressRefused(which);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) throw AddressRefused(which);
    const std::optional<long> value = ParseDecimal(parts[i], kPartMin, kPartMax);
    if (!value) throw InvalidSetting();
    if (*value < 0 || *value > 255) throw AddressRefused(which);
    field[i] = static_cast<std::uint8_t>(*value);
  }
}

std::uint16_t ReadNumber(const std::string& text, long max) {
  const std::optional<long> value = ParseDecimal(text, 0, max);
  if (!value) throw InvalidSetting();
  return static_cast<std::uint16_t>(*value);
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::uint8_t ReadHexByte(const std::string& text) {
  if (text.empty() || text.size() > 2) throw InvalidSetting();
  int value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) throw InvalidSetting();
    value = value * 16 + digit;
  }
  return static_cast<std::uint8_t>(value);
}

// A name of exactly 32 bytes fills the field without a terminating zero; a longer one fails
// after its first 32 bytes are stored.
void ReadDomain(const std::string& text, std::array<std::uint8_t, kDomainSize>& field) {
  if (text.empty()) throw InvalidSetting();
  const Bytes encoded = EncodeWindows1252(text);
  const std::size_t stored = std::min(encoded.size(), field.size());
  field.fill(0);
  std::copy_n(encoded.begin(), stored, field.begin());
  if (encoded.size() > field.size()) throw InvalidSetting();
}

std::uint8_t Chosen(const std::optional<long>& code) {
  if (!code) throw InvalidSetting();
  return static_cast<std::uint8_t>(*code);
}

}  // namespace

AddressRefused::AddressRefused(AddressField field)
    : std::runtime_error(AddressMessage(field)), field_(field) {}

void ApplySettings(const SettingsValues& v, BoardConfig& board) {
  board.DebugOff = v.debug ? 0 : 1;
  board.DhcpEnabled = v.dhcp ? 1 : 0;
  board.UdpMode = v.udp_mode ? 1 : 0;
  board.Connected = 0;
  ReadAddress(v.local_ip, board.LocalIp, AddressField::kLocalIp);
  ReadAddress(v.subnet_mask, board.SubnetMask, AddressField::kSubnetMask);
  ReadAddress(v.gateway, board.Gateway, AddressField::kGateway);
  board.LocalPort = ReadNumber(v.local_port, kTwoByteMax);
  board.OpMode = v.op_mode == 0 ? 0 : v.op_mode == 1 ? 1 : 2;
  // Read even while DNS is on and the server address is not used.
  ReadAddress(v.server_ip, board.ServerIp, AddressField::kServerIp);
  board.DnsEnabled = v.dns ? 1 : 0;
  if (v.dns) {
    ReadAddress(v.dns_server_ip, board.DnsServerIp, AddressField::kDnsServerIp);
    ReadDomain(v.server_domain, board.ServerDomain);
  } else {
    board.DnsServerIp.fill(0);
    board.ServerDomain.fill(0);
  }
  board.ServerPort = ReadNumber(v.server_port, kTwoByteMax);
  board.IdleTime = ReadNumber(v.idle_time, kTwoByteMax);
  board.PackingTime = ReadNumber(v.packing_time, kTwoByteMax);
  board.PackingSize = ReadNumber(v.packing_size, kPackingSizeMax);
  board.PackingChar = ReadHexByte(v.packing_char);
  board.BaudCode = Chosen(v.baud_code);
  board.DataBits = Chosen(v.data_bits);
  board.Parity = Chosen(v.parity);
  board.StopBits = Chosen(v.stop_bits);
  board.FlowControl = Chosen(v.flow_control);
  board.MarkSaved();
}

void NormaliseForWrite(BoardConfig& board) {
  board.Connected = 0;
  board.MarkSaved();
}

SettingsWrite::SettingsWrite(ConfigChannel& channel, EventLoop& loop,
                             SettingsWriteListener& listener)
    : channel_(channel), listener_(listener), wait_(loop.CreateTimer()) {
  wait_->SetTickHandler([this] { End(SettingsWriteResult::Outcome::kNoAnswer, nullptr); });
}

SettingsWrite::~SettingsWrite() {
  // Quietly: the listener may be going away too.
  wait_->SetEnabled(false);
  waiter_.reset();
  claim_.reset();
}

void SettingsWrite::Start(BoardConfig record, const SettingsWriteOptions& options) {
  Cancel();
  NormaliseForWrite(record);
  auto claim = channel_.Claim(record.Mac);
  record_ = record;
  waiter_ = channel_.Wait(AnswerKind::kSetc, record.Mac, [this](const ConfigArrival& answer) {
    End(SettingsWriteResult::Outcome::kConfirmed, &answer);
  });
  if (options.send) {
    try {
      channel_.Send(BuildSettMessage(record_), options.route);
    } catch (...) {
      waiter_.reset();
      throw;
    }
  }
  claim_ = std::move(claim);
  wait_->SetInterval(options.wait_ms);
  wait_->SetEnabled(options.wait_ms > 0);
}

void SettingsWrite::Cancel() {
  if (running()) End(SettingsWriteResult::Outcome::kCancelled, nullptr);
}

void SettingsWrite::End(SettingsWriteResult::Outcome outcome, const ConfigArrival* answer) {
  if (!running()) return;
  wait_->SetEnabled(false);
  SettingsWriteResult result;
  result.outcome = outcome;
  result.mac = claim_->mac();
  if (answer != nullptr) result.answer = *answer;
  waiter_.reset();
  claim_.reset();
  listener_.OnSettingsWriteResult(result);
}

}  // namespace lanthorn
