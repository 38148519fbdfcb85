#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/bytes.h"

namespace lanthorn {

using Address = std::array<std::uint8_t, 4>;
using MacBytes = std::array<std::uint8_t, 6>;

// Sizes of the settings record and of its copies.
inline constexpr std::size_t kRecordSize = 86;        // the whole record, as the tool sends it
inline constexpr std::size_t kAnswerRecordSize = 82;  // what a module's answer carries
inline constexpr std::size_t kStoredRecordSize = 87;  // a discovered board's stored copy
inline constexpr std::size_t kDomainSize = 32;

// The settings record of one network module: 86 bytes, two-byte numbers big-endian,
// addresses first octet first.
struct BoardConfig {
  MacBytes Mac{};
  std::uint8_t OpMode = 0;
  Address LocalIp{};
  Address SubnetMask{};
  Address Gateway{};
  std::uint16_t LocalPort = 0;
  Address ServerIp{};
  std::uint16_t ServerPort = 0;
  std::uint8_t BaudCode = 0;
  std::uint8_t DataBits = 0;
  std::uint8_t Parity = 0;
  std::uint8_t StopBits = 0;
  std::uint8_t FlowControl = 0;
  std::uint8_t PackingChar = 0;
  std::uint16_t PackingSize = 0;
  std::uint16_t PackingTime = 0;
  std::uint16_t IdleTime = 0;
  std::uint8_t DebugOff = 0;
  std::array<std::uint8_t, 2> FirmwareVersion{};  // major, minor
  std::uint8_t DhcpEnabled = 0;
  std::uint8_t UdpMode = 0;
  std::uint8_t Connected = 0;
  std::uint8_t DnsEnabled = 0;
  Address DnsServerIp{};
  std::array<std::uint8_t, kDomainSize> ServerDomain{};
  std::uint8_t SaveMarker = 0;
  std::array<std::uint8_t, 3> Trailer{};

  // Reads the first 86 bytes; bytes missing from a shorter input (at least the 82 of an
  // answer) read as 0. Throws std::invalid_argument below 82 bytes.
  static BoardConfig Decode(std::span<const std::uint8_t> bytes);
  // The 86 bytes of the record exactly as the fields hold them.
  std::array<std::uint8_t, kRecordSize> Encode() const;
  // Sets SaveMarker to 1 and Trailer to 0x40 0x40 0x40, as every save sends.
  void MarkSaved();

  bool operator==(const BoardConfig&) const = default;
};

// "0A:1B:2C:03:40:FF": the board's key and list text.
std::string MacKeyText(std::span<const std::uint8_t, 6> mac);

// Text forms shown by the main window.
std::string AddressText(const Address& address);                    // "192.168.2.20"
std::string VersionText(std::span<const std::uint8_t, 2> version);  // "2.10"
std::string PackingCharText(std::uint8_t value);                    // "0D", "FF"
std::string ConnectedText(std::uint8_t connected);                  // "Connected" / "Not Connected"
std::string ParityText(std::uint8_t parity);                        // "None", "Odd", "Even"
// The domain bytes before the first zero, decoded from Windows-1252 into UTF-8.
std::string DomainText(std::span<const std::uint8_t, kDomainSize> domain);
// UTF-8 text encoded into Windows-1252; a character that has no code there becomes '?'.
Bytes EncodeWindows1252(const std::string& utf8);
std::string DecodeWindows1252(std::span<const std::uint8_t> bytes);

// The baud table: code <-> rate <-> index of the baud list.
struct BaudEntry {
  std::uint8_t code;
  long rate;
};
inline constexpr std::array<BaudEntry, 9> kBaudTable{{{0xA0, 1200},
                                                      {0xD0, 2400},
                                                      {0xE8, 4800},
                                                      {0xF4, 9600},
                                                      {0xFA, 19200},
                                                      {0xFD, 38400},
                                                      {0xFE, 57600},
                                                      {0xFF, 115200},
                                                      {0xBB, 230400}}};
// Index of the code in the table; a code not in it gives 0 ("1200").
int BaudIndexForCode(std::uint8_t code);
// Throws std::out_of_range for an index outside the table.
std::uint8_t BaudCodeForIndex(int index);

// The copy kept in the board table: 87 bytes after discovery (answer bytes 0..81, then five
// zeros), 86 after a confirmed save.
using StoredRecord = Bytes;
// A discovered board's copy of the 87-byte record buffer of an answer.
StoredRecord StoredRecordFromAnswer(std::span<const std::uint8_t, kStoredRecordSize> buffer);

}  // namespace lanthorn
