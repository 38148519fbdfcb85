#include "protocol/board_config.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace lanthorn {

namespace {

constexpr char kConnectedText[] = "Connected";
constexpr char kNotConnectedText[] = "Not Connected";
constexpr char kParityNoneText[] = "None";
constexpr char kParityOddText[] = "Odd";
constexpr char kParityEvenText[] = "Even";

// Stands in for a character that has no code in the target encoding.
constexpr std::uint8_t kReplacementByte = '?';

// Unicode code points of Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves
// undefined map to the C1 control of the same value, so that any byte string survives a
// decode and encode unchanged.
constexpr std::array<char32_t, 32> kWindows1252Specials{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80..0x87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88..0x8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90..0x97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98..0x9F
};

char32_t Windows1252ToCodePoint(std::uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kWindows1252Specials[byte - 0x80];
  return byte;
}

std::uint8_t CodePointToWindows1252(char32_t code_point) {
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
    return static_cast<std::uint8_t>(code_point);
  }
  const auto* found =
      std::find(kWindows1252Specials.begin(), kWindows1252Specials.end(), code_point);
  if (found == kWindows1252Specials.end()) return kReplacementByte;
  return static_cast<std::uint8_t>(0x80 + (found - kWindows1252Specials.begin()));
}

void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    // Windows-1252 only reaches the basic multilingual plane.
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// Reads one UTF-8 sequence at `pos` and advances past it. A malformed, overlong or
// surrogate sequence gives nothing and advances by one byte.
std::optional<char32_t> NextCodePoint(const std::string& text, std::size_t& pos) {
  const auto lead = static_cast<std::uint8_t>(text[pos]);
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code_point = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code_point = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code_point = lead & 0x07;
    minimum = 0x10000;
  } else {
    ++pos;
    return std::nullopt;
  }
  if (pos + length > text.size()) {
    ++pos;
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return std::nullopt;
    }
    code_point = (code_point << 6) | (next & 0x3F);
  }
  if (code_point < minimum || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += length;
  return code_point;
}

std::uint16_t ReadWord(std::span<const std::uint8_t, kRecordSize> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] * 256 + bytes[offset + 1]);
}

void WriteWord(std::array<std::uint8_t, kRecordSize>& bytes, std::size_t offset,
               std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value / 256);
  bytes[offset + 1] = static_cast<std::uint8_t>(value % 256);
}

template <std::size_t N>
void ReadArray(std::span<const std::uint8_t, kRecordSize> bytes, std::size_t offset,
               std::array<std::uint8_t, N>& field) {
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), N, field.begin());
}

template <std::size_t N>
void WriteArray(std::array<std::uint8_t, kRecordSize>& bytes, std::size_t offset,
                const std::array<std::uint8_t, N>& field) {
  std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::string HexByte(std::uint8_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

}  // namespace

BoardConfig BoardConfig::Decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kAnswerRecordSize) {
    throw std::invalid_argument("settings record too short: " + std::to_string(bytes.size()) +
                                " bytes");
  }
  std::array<std::uint8_t, kRecordSize> padded{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), kRecordSize), padded.begin());
  const std::span<const std::uint8_t, kRecordSize> in(padded);

  BoardConfig config;
  ReadArray(in, 0, config.Mac);
  config.OpMode = in[6];
  ReadArray(in, 7, config.LocalIp);
  ReadArray(in, 11, config.SubnetMask);
  ReadArray(in, 15, config.Gateway);
  config.LocalPort = ReadWord(in, 19);
  ReadArray(in, 21, config.ServerIp);
  config.ServerPort = ReadWord(in, 25);
  config.BaudCode = in[27];
  config.DataBits = in[28];
  config.Parity = in[29];
  config.StopBits = in[30];
  config.FlowControl = in[31];
  config.PackingChar = in[32];
  config.PackingSize = ReadWord(in, 33);
  config.PackingTime = ReadWord(in, 35);
  config.IdleTime = ReadWord(in, 37);
  config.DebugOff = in[39];
  ReadArray(in, 40, config.FirmwareVersion);
  config.DhcpEnabled = in[42];
  config.UdpMode = in[43];
  config.Connected = in[44];
  config.DnsEnabled = in[45];
  ReadArray(in, 46, config.DnsServerIp);
  ReadArray(in, 50, config.ServerDomain);
  config.SaveMarker = in[82];
  ReadArray(in, 83, config.Trailer);
  return config;
}

std::array<std::uint8_t, kRecordSize> BoardConfig::Encode() const {
  std::array<std::uint8_t, kRecordSize> out{};
  WriteArray(out, 0, Mac);
  out[6] = OpMode;
  WriteArray(out, 7, LocalIp);
  WriteArray(out, 11, SubnetMask);
  WriteArray(out, 15, Gateway);
  WriteWord(out, 19, LocalPort);
  WriteArray(out, 21, ServerIp);
  WriteWord(out, 25, ServerPort);
  out[27] = BaudCode;
  out[28] = DataBits;
  out[29] = Parity;
  out[30] = StopBits;
  out[31] = FlowControl;
  out[32] = PackingChar;
  WriteWord(out, 33, PackingSize);
  WriteWord(out, 35, PackingTime);
  WriteWord(out, 37, IdleTime);
  out[39] = DebugOff;
  WriteArray(out, 40, FirmwareVersion);
  out[42] = DhcpEnabled;
  out[43] = UdpMode;
  out[44] = Connected;
  out[45] = DnsEnabled;
  WriteArray(out, 46, DnsServerIp);
  WriteArray(out, 50, ServerDomain);
  out[82] = SaveMarker;
  WriteArray(out, 83, Trailer);
  return out;
}

void BoardConfig::MarkSaved() {
  SaveMarker = 1;
  Trailer = {0x40, 0x40, 0x40};
}

std::string MacKeyText(std::span<const std::uint8_t, 6> mac) {
  std::string key;
  for (std::uint8_t byte : mac) {
    if (!key.empty()) key += ':';
    key += HexByte(byte);
  }
  return key;
}

std::string AddressText(const Address& address) {
  return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." +
         std::to_string(address[2]) + "." + std::to_string(address[3]);
}

std::string VersionText(std::span<const std::uint8_t, 2> version) {
  return std::to_string(version[0]) + "." + std::to_string(version[1]);
}

std::string PackingCharText(std::uint8_t value) { return HexByte(value); }

std::string ConnectedText(std::uint8_t connected) {
  return connected == 1 ? kConnectedText : kNotConnectedText;
}

std::string ParityText(std::uint8_t parity) {
  switch (parity) {
    case 1:
      return kParityOddText;
    case 2:
      return kParityEvenText;
    default:
      return kParityNoneText;
  }
}

std::string DomainText(std::span<const std::uint8_t, kDomainSize> domain) {
  const auto end = std::find(domain.begin(), domain.end(), std::uint8_t{0});
  return DecodeWindows1252(std::span<const std::uint8_t>(domain.begin(), end));
}

Bytes EncodeWindows1252(const std::string& utf8) {
  Bytes out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto code_point = NextCodePoint(utf8, pos);
    out.push_back(code_point ? CodePointToWindows1252(*code_point) : kReplacementByte);
  }
  return out;
}

std::string DecodeWindows1252(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::uint8_t byte : bytes) AppendUtf8(out, Windows1252ToCodePoint(byte));
  return out;
}

int BaudIndexForCode(std::uint8_t code) {
  for (std::size_t i = 0; i < kBaudTable.size(); ++i) {
    if (kBaudTable[i].code == code) return static_cast<int>(i);
  }
  return 0;
}

std::uint8_t BaudCodeForIndex(int index) {
  if (index < 0 || index >= static_cast<int>(kBaudTable.size())) {
    throw std::out_of_range("no baud rate at list index " + std::to_string(index));
  }
  return kBaudTable[static_cast<std::size_t>(index)].code;
}

StoredRecord StoredRecordFromAnswer(std::span<const std::uint8_t, kStoredRecordSize> buffer) {
  // Only the answer's 82 bytes are the module's; the rest of the copy is always zero.
  StoredRecord record(kStoredRecordSize, 0);
  std::copy_n(buffer.begin(), kAnswerRecordSize, record.begin());
  return record;
}

}  // namespace lanthorn
