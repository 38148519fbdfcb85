#include "site/module_fields.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "protocol/module_reachability.h"

namespace lanthorn {

namespace {

constexpr std::array<ModuleFieldInfo, 27> kFields{{
    {ModuleField::kMac, "mac", true, false},
    {ModuleField::kAddress, "address", true, false},
    {ModuleField::kSubnet, "subnet", true, false},
    {ModuleField::kGateway, "gateway", true, false},
    {ModuleField::kPort, "port", true, true},
    {ModuleField::kMode, "mode", true, false},
    {ModuleField::kServer, "server", true, false},
    {ModuleField::kServerPort, "server-port", true, true},
    {ModuleField::kDns, "dns", true, false},
    {ModuleField::kDnsServer, "dns-server", true, false},
    {ModuleField::kDomain, "domain", true, false},
    {ModuleField::kBaud, "baud", true, true},
    {ModuleField::kDataBits, "data-bits", true, true},
    {ModuleField::kParity, "parity", true, false},
    {ModuleField::kStopBits, "stop-bits", true, true},
    {ModuleField::kFlow, "flow", true, false},
    {ModuleField::kPackingChar, "packing-char", true, false},
    {ModuleField::kPackingSize, "packing-size", true, true},
    {ModuleField::kPackingTime, "packing-time", true, true},
    {ModuleField::kIdleTime, "idle-time", true, true},
    {ModuleField::kDebug, "debug", true, false},
    {ModuleField::kUdpMode, "udp-mode", true, false},
    {ModuleField::kDhcp, "dhcp", true, false},
    {ModuleField::kFirmware, "firmware", false, false},
    {ModuleField::kConnection, "connection", false, false},
    {ModuleField::kNetwork, "network", false, false},
    {ModuleField::kProblems, "problems", false, false},
}};

constexpr std::array<const char*, 3> kModeWords{"client", "mixed", "server"};
constexpr std::array<const char*, 3> kParityWords{"none", "odd", "even"};
constexpr std::array<const char*, 3> kFlowWords{"none", "xon-xoff", "cts-rts"};
constexpr long kTwoByteMax = 65535;
// The save reads the packing size as a 16-bit signed number.
constexpr long kPackingSizeMax = 32767;

[[noreturn]] void Refuse(ModuleField field, std::string_view text, const std::string& what) {
  throw FieldValueError(field, std::string(text), what);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

template <std::size_t N>
std::string OneOf(const std::array<const char*, N>& words) {
  std::string out = "one of ";
  for (std::size_t i = 0; i < N; ++i) out += (i ? ", " : "") + std::string(words[i]);
  return out;
}

// Plain decimal digits within [0, max].
std::optional<long> ParseNumber(std::string_view text, long max) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > max) {
    return std::nullopt;
  }
  return value;
}

template <std::size_t N>
std::optional<std::uint8_t> WordIndex(const std::array<const char*, N>& words,
                                      std::string_view text) {
  const std::string lower = Lower(text);
  for (std::size_t i = 0; i < N; ++i) {
    if (lower == words[i]) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

Address ReadAddress(ModuleField field, std::string_view text) {
  const std::optional<std::uint32_t> number = ParseIpv4(text);
  if (!number) Refuse(field, text, "is not an address (four numbers 0 to 255 joined by \".\")");
  return {static_cast<std::uint8_t>(*number >> 24), static_cast<std::uint8_t>(*number >> 16),
          static_cast<std::uint8_t>(*number >> 8), static_cast<std::uint8_t>(*number)};
}

std::uint16_t ReadWord(ModuleField field, std::string_view text, long max) {
  const std::optional<long> value = ParseNumber(text, max);
  if (!value) Refuse(field, text, "is not a number from 0 to " + std::to_string(max));
  return static_cast<std::uint16_t>(*value);
}

std::uint8_t ReadSwitch(ModuleField field, std::string_view text) {
  const std::string lower = Lower(text);
  if (lower == "on") return 1;
  if (lower == "off") return 0;
  Refuse(field, text, "is not on or off");
}

template <std::size_t N>
std::uint8_t ReadWordChoice(ModuleField field, std::string_view text,
                            const std::array<const char*, N>& words) {
  const std::optional<std::uint8_t> index = WordIndex(words, text);
  if (!index) Refuse(field, text, "is not " + OneOf(words));
  return *index;
}

std::uint8_t ReadBaud(std::string_view text) {
  const std::optional<long> rate = ParseNumber(text, 1000000);
  for (const BaudEntry& entry : kBaudTable) {
    if (rate && entry.rate == *rate) return entry.code;
  }
  std::string what = "is not one of";
  for (const BaudEntry& entry : kBaudTable) {
    what += (entry.code == kBaudTable.front().code ? " " : ", ") + std::to_string(entry.rate);
  }
  Refuse(ModuleField::kBaud, text, what);
}

std::uint8_t ReadPackingChar(std::string_view text) {
  if (text.empty() || text.size() > 2 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return HexDigit(c) >= 0; })) {
    Refuse(ModuleField::kPackingChar, text, "is not one or two hex digits");
  }
  int value = 0;
  for (char c : text) value = value * 16 + HexDigit(c);
  return static_cast<std::uint8_t>(value);
}

// Encoded as the save encodes it, but a character the code page lacks is refused instead
// of silently becoming "?".
std::array<std::uint8_t, kDomainSize> ReadDomain(std::string_view text) {
  const Bytes encoded = EncodeWindows1252(std::string(text));
  if (DecodeWindows1252(encoded) != text) {
    Refuse(ModuleField::kDomain, text, "holds a character outside Windows-1252");
  }
  if (encoded.size() > kDomainSize) Refuse(ModuleField::kDomain, text, "is longer than 32 bytes");
  std::array<std::uint8_t, kDomainSize> out{};
  std::copy(encoded.begin(), encoded.end(), out.begin());
  return out;
}

bool InSet(std::uint8_t value, std::initializer_list<std::uint8_t> set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

bool ModeShown(const BoardConfig& r) { return r.OpMode <= 2; }
bool BaudShown(const BoardConfig& r) {
  return std::any_of(kBaudTable.begin(), kBaudTable.end(),
                     [&r](const BaudEntry& e) { return e.code == r.BaudCode; });
}
bool DataBitsShown(const BoardConfig& r) { return InSet(r.DataBits, {7, 8}); }
bool ParityShown(const BoardConfig& r) {
  return r.DataBits == 7 ? InSet(r.Parity, {1, 2}) : r.Parity <= 2;
}
bool StopBitsShown(const BoardConfig& r) { return r.StopBits == 1; }
bool FlowShown(const BoardConfig& r) { return r.FlowControl <= 2; }

std::string Switch(bool on) { return on ? "on" : "off"; }

bool IsZero(const Address& address) {
  return std::all_of(address.begin(), address.end(), [](std::uint8_t b) { return b == 0; });
}

// Writes one field from its text; no cross-field rule.
void WriteField(BoardConfig& r, ModuleField field, std::string_view text) {
  switch (field) {
    case ModuleField::kAddress:
      r.LocalIp = ReadAddress(field, text);
      return;
    case ModuleField::kSubnet:
      r.SubnetMask = ReadAddress(field, text);
      return;
    case ModuleField::kGateway:
      r.Gateway = ReadAddress(field, text);
      return;
    case ModuleField::kServer:
      r.ServerIp = ReadAddress(field, text);
      return;
    case ModuleField::kDnsServer:
      r.DnsServerIp = ReadAddress(field, text);
      return;
    case ModuleField::kPort:
      r.LocalPort = ReadWord(field, text, kTwoByteMax);
      return;
    case ModuleField::kServerPort:
      r.ServerPort = ReadWord(field, text, kTwoByteMax);
      return;
    case ModuleField::kPackingSize:
      r.PackingSize = ReadWord(field, text, kPackingSizeMax);
      return;
    case ModuleField::kPackingTime:
      r.PackingTime = ReadWord(field, text, kTwoByteMax);
      return;
    case ModuleField::kIdleTime:
      r.IdleTime = ReadWord(field, text, kTwoByteMax);
      return;
    case ModuleField::kMode:
      r.OpMode = ReadWordChoice(field, text, kModeWords);
      return;
    case ModuleField::kParity:
      r.Parity = ReadWordChoice(field, text, kParityWords);
      return;
    case ModuleField::kFlow:
      r.FlowControl = ReadWordChoice(field, text, kFlowWords);
      return;
    case ModuleField::kBaud:
      r.BaudCode = ReadBaud(text);
      return;
    case ModuleField::kDataBits:
      if (text != "7" && text != "8") Refuse(field, text, "is not one of 7, 8");
      r.DataBits = static_cast<std::uint8_t>(text[0] - '0');
      return;
    case ModuleField::kStopBits:
      if (text != "1") Refuse(field, text, "is not 1");
      r.StopBits = 1;
      return;
    case ModuleField::kPackingChar:
      r.PackingChar = ReadPackingChar(text);
      return;
    case ModuleField::kDomain:
      r.ServerDomain = ReadDomain(text);
      return;
    case ModuleField::kDns:
      r.DnsEnabled = ReadSwitch(field, text);
      return;
    case ModuleField::kDebug:
      r.DebugOff = ReadSwitch(field, text) ? 0 : 1;
      return;
    case ModuleField::kUdpMode:
      r.UdpMode = ReadSwitch(field, text);
      return;
    case ModuleField::kDhcp:
      r.DhcpEnabled = ReadSwitch(field, text);
      return;
    case ModuleField::kMac:
      if (!ParseMac(text)) {
        Refuse(field, text, "is not a MAC address (six hex pairs joined by \":\" or \"-\")");
      }
      return;
    case ModuleField::kFirmware:
    case ModuleField::kConnection:
    case ModuleField::kNetwork:
    case ModuleField::kProblems:
      return;
  }
}

bool IsEnumerated(ModuleField field) {
  return InSet(static_cast<std::uint8_t>(field), {static_cast<std::uint8_t>(ModuleField::kMode),
                                                  static_cast<std::uint8_t>(ModuleField::kBaud),
                                                  static_cast<std::uint8_t>(ModuleField::kDataBits),
                                                  static_cast<std::uint8_t>(ModuleField::kParity),
                                                  static_cast<std::uint8_t>(ModuleField::kStopBits),
                                                  static_cast<std::uint8_t>(ModuleField::kFlow)});
}

}  // namespace

FieldValueError::FieldValueError(ModuleField field, std::string value, const std::string& message)
    : std::runtime_error(std::string(InfoOf(field).name) + ": \"" + value + "\" " + message),
      field_(field),
      value_(std::move(value)) {}

const std::array<ModuleFieldInfo, 27>& ModuleFields() { return kFields; }

const ModuleFieldInfo& InfoOf(ModuleField field) {
  return kFields[static_cast<std::size_t>(field)];
}

std::optional<ModuleField> FieldNamed(std::string_view name) {
  for (const ModuleFieldInfo& info : kFields) {
    if (name == info.name) return info.field;
  }
  return std::nullopt;
}

std::optional<MacBytes> ParseMac(std::string_view text) {
  if (text.size() != 17) return std::nullopt;
  const char separator = text[2];
  if (separator != ':' && separator != '-') return std::nullopt;
  MacBytes mac{};
  for (std::size_t i = 0; i < mac.size(); ++i) {
    const int high = HexDigit(text[i * 3]);
    const int low = HexDigit(text[i * 3 + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    if (i + 1 < mac.size() && text[i * 3 + 2] != separator) return std::nullopt;
    mac[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return mac;
}

std::string FieldText(const BoardConfig& r, ModuleField field) {
  switch (field) {
    case ModuleField::kMac:
      return MacKeyText(r.Mac);
    case ModuleField::kAddress:
      return AddressText(r.LocalIp);
    case ModuleField::kSubnet:
      return AddressText(r.SubnetMask);
    case ModuleField::kGateway:
      return AddressText(r.Gateway);
    case ModuleField::kServer:
      return AddressText(r.ServerIp);
    case ModuleField::kDnsServer:
      return AddressText(r.DnsServerIp);
    case ModuleField::kPort:
      return std::to_string(r.LocalPort);
    case ModuleField::kServerPort:
      return std::to_string(r.ServerPort);
    case ModuleField::kPackingSize:
      return std::to_string(r.PackingSize);
    case ModuleField::kPackingTime:
      return std::to_string(r.PackingTime);
    case ModuleField::kIdleTime:
      return std::to_string(r.IdleTime);
    case ModuleField::kMode:
      return ModeShown(r) ? kModeWords[r.OpMode] : std::to_string(r.OpMode);
    case ModuleField::kBaud:
      return BaudShown(r) ? std::to_string(kBaudTable[BaudIndexForCode(r.BaudCode)].rate)
                          : std::to_string(r.BaudCode);
    case ModuleField::kDataBits:
      return std::to_string(r.DataBits);
    case ModuleField::kParity:
      return r.Parity <= 2 ? kParityWords[r.Parity] : std::to_string(r.Parity);
    case ModuleField::kStopBits:
      return std::to_string(r.StopBits);
    case ModuleField::kFlow:
      return FlowShown(r) ? kFlowWords[r.FlowControl] : std::to_string(r.FlowControl);
    case ModuleField::kPackingChar:
      return PackingCharText(r.PackingChar);
    case ModuleField::kDomain:
      return DomainText(r.ServerDomain);
    case ModuleField::kDns:
      return Switch(r.DnsEnabled == 1);
    case ModuleField::kDebug:
      return Switch(r.DebugOff == 0);
    case ModuleField::kUdpMode:
      return Switch(r.UdpMode == 1);
    case ModuleField::kDhcp:
      return Switch(r.DhcpEnabled == 1);
    case ModuleField::kFirmware:
      return VersionText(r.FirmwareVersion);
    case ModuleField::kConnection:
      return ConnectedText(r.Connected);
    case ModuleField::kNetwork:
    case ModuleField::kProblems:
      break;
  }
  throw std::invalid_argument(std::string("the record holds no ") + InfoOf(field).name);
}

std::vector<std::string> ValuesEditorCannotShow(const BoardConfig& r) {
  std::vector<std::string> out;
  const auto add = [&](bool shown, ModuleField field) {
    if (!shown) out.push_back(std::string(InfoOf(field).name) + " " + FieldText(r, field));
  };
  add(ModeShown(r), ModuleField::kMode);
  add(BaudShown(r), ModuleField::kBaud);
  add(DataBitsShown(r), ModuleField::kDataBits);
  add(ParityShown(r), ModuleField::kParity);
  add(StopBitsShown(r), ModuleField::kStopBits);
  add(FlowShown(r), ModuleField::kFlow);
  return out;
}

void CheckFieldValue(ModuleField field, std::string_view text, bool exported) {
  if (exported && IsEnumerated(field) && ParseNumber(text, 255)) return;
  BoardConfig scratch;
  WriteField(scratch, field, text);
}

BoardConfig ApplyFields(const BoardConfig& record, const std::vector<FieldSetting>& settings) {
  BoardConfig out = record;
  std::set<ModuleField> changed;
  for (const FieldSetting& setting : settings) {
    const ModuleFieldInfo& info = InfoOf(setting.field);
    if (setting.field == ModuleField::kNetwork || setting.field == ModuleField::kProblems) {
      Refuse(setting.field, setting.text, "cannot be set; it is read-only");
    }
    if (setting.text == FieldText(record, setting.field)) continue;
    if (setting.field == ModuleField::kMac) {
      const std::optional<MacBytes> mac = ParseMac(setting.text);
      if (mac && *mac == record.Mac) continue;
      Refuse(setting.field, setting.text, "cannot be set; it names the module");
    }
    if (!info.writable) Refuse(setting.field, setting.text, "cannot be set; it is read-only");
    WriteField(out, setting.field, setting.text);
    changed.insert(setting.field);
  }
  const auto has = [&changed](ModuleField field) { return changed.count(field) > 0; };

  const bool dns_on = out.DnsEnabled == 1;
  if (!dns_on) {
    if (has(ModuleField::kDnsServer) && !IsZero(out.DnsServerIp)) {
      Refuse(ModuleField::kDnsServer, AddressText(out.DnsServerIp), "needs dns on");
    }
    if (has(ModuleField::kDomain) && out.ServerDomain[0] != 0) {
      Refuse(ModuleField::kDomain, DomainText(out.ServerDomain), "needs dns on");
    }
    if (has(ModuleField::kDns)) {
      out.DnsServerIp.fill(0);
      out.ServerDomain.fill(0);
    }
  } else if ((has(ModuleField::kDns) || has(ModuleField::kDomain)) && out.ServerDomain[0] == 0) {
    Refuse(ModuleField::kDomain, "", "cannot be empty while dns is on");
  }
  if (out.DataBits == 7 && out.Parity == 0) {
    if (has(ModuleField::kParity)) Refuse(ModuleField::kParity, "none", "needs 8 data bits");
    if (has(ModuleField::kDataBits)) {
      Refuse(ModuleField::kDataBits, "7", "needs parity odd or even");
    }
  }
  return out;
}

std::vector<std::string> DescribeChanges(const BoardConfig& before, const BoardConfig& after) {
  std::vector<std::string> out;
  for (const ModuleFieldInfo& info : kFields) {
    if (!info.writable || info.field == ModuleField::kMac) continue;
    const std::string was = FieldText(before, info.field);
    const std::string now = FieldText(after, info.field);
    if (was != now) out.push_back(std::string(info.name) + " " + was + " -> " + now);
  }
  return out;
}

}  // namespace lanthorn
