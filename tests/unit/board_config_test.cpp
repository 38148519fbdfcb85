#include "protocol/board_config.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace lanthorn {
namespace {

// Writes `values` into `bytes` from `offset` on.
void Put(Bytes& bytes, std::size_t offset, std::initializer_list<int> values) {
  for (int value : values) bytes.at(offset++) = static_cast<std::uint8_t>(value);
}

// One field: the bytes it must occupy and the value that produces them.
struct FieldCase {
  const char* name;
  std::size_t offset;
  std::vector<int> bytes;
  std::function<void(BoardConfig&)> set;
};

const std::vector<FieldCase>& FieldCases() {
  static const std::vector<FieldCase> kCases = {
      {"Mac",
       0,
       {0x0A, 0x1B, 0x2C, 0x03, 0x40, 0xFF},
       [](BoardConfig& c) { c.Mac = {0x0A, 0x1B, 0x2C, 0x03, 0x40, 0xFF}; }},
      {"OpMode", 6, {2}, [](BoardConfig& c) { c.OpMode = 2; }},
      {"LocalIp",
       7,
       {192, 168, 2, 20},
       [](BoardConfig& c) {
         c.LocalIp = {192, 168, 2, 20};
       }},
      {"SubnetMask",
       11,
       {255, 255, 255, 0},
       [](BoardConfig& c) {
         c.SubnetMask = {255, 255, 255, 0};
       }},
      {"Gateway",
       15,
       {192, 168, 2, 1},
       [](BoardConfig& c) {
         c.Gateway = {192, 168, 2, 1};
       }},
      {"LocalPort", 19, {0x27, 0x13}, [](BoardConfig& c) { c.LocalPort = 10003; }},
      {"LocalPort max", 19, {0xFF, 0xFF}, [](BoardConfig& c) { c.LocalPort = 65535; }},
      {"LocalPort 256", 19, {0x01, 0x00}, [](BoardConfig& c) { c.LocalPort = 256; }},
      {"ServerIp",
       21,
       {10, 0, 0, 7},
       [](BoardConfig& c) {
         c.ServerIp = {10, 0, 0, 7};
       }},
      {"ServerPort", 25, {0x1F, 0x90}, [](BoardConfig& c) { c.ServerPort = 8080; }},
      {"BaudCode", 27, {0xBB}, [](BoardConfig& c) { c.BaudCode = 0xBB; }},
      {"DataBits", 28, {7}, [](BoardConfig& c) { c.DataBits = 7; }},
      {"Parity", 29, {2}, [](BoardConfig& c) { c.Parity = 2; }},
      {"StopBits", 30, {1}, [](BoardConfig& c) { c.StopBits = 1; }},
      {"FlowControl", 31, {2}, [](BoardConfig& c) { c.FlowControl = 2; }},
      {"PackingChar", 32, {0x0D}, [](BoardConfig& c) { c.PackingChar = 0x0D; }},
      {"PackingSize", 33, {0x00, 0xFF}, [](BoardConfig& c) { c.PackingSize = 255; }},
      {"PackingTime", 35, {0x12, 0x34}, [](BoardConfig& c) { c.PackingTime = 0x1234; }},
      {"IdleTime", 37, {0xAB, 0xCD}, [](BoardConfig& c) { c.IdleTime = 0xABCD; }},
      {"DebugOff", 39, {1}, [](BoardConfig& c) { c.DebugOff = 1; }},
      {"FirmwareVersion",
       40,
       {2, 10},
       [](BoardConfig& c) {
         c.FirmwareVersion = {2, 10};
       }},
      {"DhcpEnabled", 42, {1}, [](BoardConfig& c) { c.DhcpEnabled = 1; }},
      {"UdpMode", 43, {1}, [](BoardConfig& c) { c.UdpMode = 1; }},
      {"Connected", 44, {1}, [](BoardConfig& c) { c.Connected = 1; }},
      {"DnsEnabled", 45, {1}, [](BoardConfig& c) { c.DnsEnabled = 1; }},
      {"DnsServerIp",
       46,
       {8, 8, 4, 4},
       [](BoardConfig& c) {
         c.DnsServerIp = {8, 8, 4, 4};
       }},
      {"ServerDomain",
       50,
       {'a', 'b', 0, 'z'},
       [](BoardConfig& c) {
         c.ServerDomain = {'a', 'b', 0, 'z'};
       }},
      {"ServerDomain last byte", 81, {0x7E}, [](BoardConfig& c) { c.ServerDomain[31] = 0x7E; }},
      {"SaveMarker", 82, {1}, [](BoardConfig& c) { c.SaveMarker = 1; }},
      {"Trailer",
       83,
       {0x40, 0x41, 0x42},
       [](BoardConfig& c) {
         c.Trailer = {0x40, 0x41, 0x42};
       }},
  };
  return kCases;
}

TEST(BoardConfigTest, EachFieldSitsAtItsOffsetBothWays) {
  for (const FieldCase& field : FieldCases()) {
    SCOPED_TRACE(field.name);
    Bytes expected(kRecordSize, 0);
    for (std::size_t i = 0; i < field.bytes.size(); ++i) {
      expected[field.offset + i] = static_cast<std::uint8_t>(field.bytes[i]);
    }
    BoardConfig config;
    field.set(config);

    const auto encoded = config.Encode();
    EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), expected);
    EXPECT_EQ(BoardConfig::Decode(expected), config);
  }
}

TEST(BoardConfigTest, FullRecordSurvivesDecodeAndEncode) {
  Bytes bytes(kRecordSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);

  const BoardConfig config = BoardConfig::Decode(bytes);
  const auto encoded = config.Encode();

  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), bytes);
  EXPECT_EQ(config.LocalPort, bytes[19] * 256 + bytes[20]);
  EXPECT_EQ(config.IdleTime, bytes[37] * 256 + bytes[38]);
  EXPECT_EQ(config.ServerDomain[31], bytes[81]);
  EXPECT_EQ(config.Trailer[2], bytes[85]);
}

TEST(BoardConfigTest, DecodeTakesAnswersAndStoredCopiesButRejectsShortInput) {
  Bytes answer(kAnswerRecordSize, 0x11);
  const BoardConfig from_answer = BoardConfig::Decode(answer);
  EXPECT_EQ(from_answer.ServerDomain[31], 0x11);
  EXPECT_EQ(from_answer.SaveMarker, 0);
  EXPECT_EQ(from_answer.Trailer, (std::array<std::uint8_t, 3>{0, 0, 0}));

  Bytes stored(kStoredRecordSize, 0x22);
  stored[86] = 0x99;  // beyond the record: never read
  const auto encoded = BoardConfig::Decode(stored).Encode();
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), Bytes(kRecordSize, 0x22));

  EXPECT_THROW(BoardConfig::Decode(Bytes(kAnswerRecordSize - 1, 0)), std::invalid_argument);
  EXPECT_THROW(BoardConfig::Decode(Bytes{}), std::invalid_argument);
}

TEST(BoardConfigTest, SavedRecordEndsWithMarkerAndTrailer) {
  Bytes discovered(kRecordSize, 0x33);
  Put(discovered, 82, {0, 0, 0, 0});
  BoardConfig config = BoardConfig::Decode(discovered);

  config.MarkSaved();
  const auto encoded = config.Encode();

  Bytes expected = discovered;
  Put(expected, 82, {0x01, 0x40, 0x40, 0x40});
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), expected);
}

TEST(BoardConfigTest, MacKeyText) {
  const struct {
    MacBytes mac;
    const char* key;
  } cases[] = {
      {{0x0A, 0x1B, 0x2C, 0x03, 0x40, 0xFF}, "0A:1B:2C:03:40:FF"},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "00:00:00:00:00:00"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "FF:FF:FF:FF:FF:FF"},
      {{0xab, 0xcd, 0xef, 0x10, 0x01, 0x9a}, "AB:CD:EF:10:01:9A"},
  };
  for (const auto& c : cases) EXPECT_EQ(MacKeyText(c.mac), c.key);
}

TEST(BoardConfigTest, TextForms) {
  EXPECT_EQ(AddressText({192, 168, 2, 20}), "192.168.2.20");
  EXPECT_EQ(AddressText({0, 0, 0, 0}), "0.0.0.0");
  EXPECT_EQ(AddressText({255, 255, 255, 255}), "255.255.255.255");
  EXPECT_EQ(AddressText({10, 0, 99, 1}), "10.0.99.1");

  EXPECT_EQ(VersionText(std::array<std::uint8_t, 2>{2, 10}), "2.10");
  EXPECT_EQ(VersionText(std::array<std::uint8_t, 2>{0, 5}), "0.5");

  const struct {
    std::uint8_t value;
    const char* text;
  } packing[] = {{0x0D, "0D"}, {0xFF, "FF"}, {0x00, "00"}, {0x0A, "0A"}, {0x10, "10"}};
  for (const auto& c : packing) EXPECT_EQ(PackingCharText(c.value), c.text) << int{c.value};

  EXPECT_EQ(ConnectedText(1), "Connected");
  EXPECT_EQ(ConnectedText(0), "Not Connected");
  EXPECT_EQ(ConnectedText(2), "Not Connected");

  const struct {
    std::uint8_t parity;
    const char* text;
  } parity[] = {{0, "None"}, {1, "Odd"}, {2, "Even"}, {5, "None"}, {255, "None"}};
  for (const auto& c : parity) EXPECT_EQ(ParityText(c.parity), c.text) << int{c.parity};
}

TEST(BoardConfigTest, DomainTextStopsAtTheFirstZero) {
  const auto domain = [](std::initializer_list<int> values) {
    std::array<std::uint8_t, kDomainSize> bytes{};
    std::size_t i = 0;
    for (int value : values) bytes[i++] = static_cast<std::uint8_t>(value);
    return bytes;
  };
  EXPECT_EQ(DomainText(domain({})), "");
  EXPECT_EQ(DomainText(domain({0, 'a', 'b'})), "");
  EXPECT_EQ(DomainText(domain({'h', 'o', 's', 't', 0, 'x'})), "host");
  // "Müller€" in Windows-1252.
  EXPECT_EQ(DomainText(domain({'M', 0xFC, 'l', 'l', 'e', 'r', 0x80})), "M\xC3\xBCller\xE2\x82\xAC");

  std::array<std::uint8_t, kDomainSize> full;
  full.fill('w');
  EXPECT_EQ(DomainText(full), std::string(kDomainSize, 'w'));
}

TEST(BoardConfigTest, Windows1252PairsBothWays) {
  const struct {
    Bytes ansi;
    std::string utf8;
  } cases[] = {
      {{'M', 0xFC, 'l', 'l', 'e', 'r', 0x80}, "M\xC3\xBCller\xE2\x82\xAC"},  // Müller€
      {{0x80}, "\xE2\x82\xAC"},                                              // €
      {{0x8A}, "\xC5\xA0"},                                                  // Š
      {{0x99}, "\xE2\x84\xA2"},                                              // ™
      {{0x9F}, "\xC5\xB8"},                                                  // Ÿ
      {{0x81}, "\xC2\x81"},  // undefined in the code page: kept as U+0081
      {{0x8D, 0x8F, 0x90, 0x9D}, "\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {{0xA0}, "\xC2\xA0"},
      {{0xFF}, "\xC3\xBF"},  // ÿ
      {{'a', 0x00, 'b'}, std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(DecodeWindows1252(c.ansi), c.utf8);
    EXPECT_EQ(EncodeWindows1252(c.utf8), c.ansi);
  }
}

TEST(BoardConfigTest, EveryWindows1252ByteSurvivesARoundTrip) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(all)), all);
}

TEST(BoardConfigTest, CharactersWithoutAWindows1252CodeBecomeQuestionMarks) {
  const struct {
    std::string utf8;
    Bytes ansi;
  } cases[] = {
      {"\xCE\xA9x", {'?', 'x'}},                 // Greek Omega
      {"\xE6\x97\xA5\xE6\x9C\xAC", {'?', '?'}},  // two CJK characters
      {"a\xF0\x9F\x98\x80"
       "b",
       {'a', '?', 'b'}},    // emoji beyond the BMP
      {"\xC2\x80", {'?'}},  // U+0080: 0x80 is the euro sign
      {"\xFF"
       "a",
       {'?', 'a'}},                       // not UTF-8 at all
      {"\xE2\x82", {'?', '?'}},           // cut-off sequence
      {"\xC0\xAF", {'?', '?'}},           // overlong '/'
      {"\xED\xA0\x80", {'?', '?', '?'}},  // surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeWindows1252(c.utf8), c.ansi) << c.utf8;
}

TEST(BoardConfigTest, BaudTable) {
  const struct {
    std::uint8_t code;
    int index;
  } known[] = {{0xA0, 0}, {0xD0, 1}, {0xE8, 2}, {0xF4, 3}, {0xFA, 4},
               {0xFD, 5}, {0xFE, 6}, {0xFF, 7}, {0xBB, 8}};
  for (const auto& c : known) {
    EXPECT_EQ(BaudIndexForCode(c.code), c.index) << int{c.code};
    EXPECT_EQ(BaudCodeForIndex(c.index), c.code) << c.index;
  }
  EXPECT_EQ(kBaudTable[8].rate, 230400);
  EXPECT_EQ(kBaudTable[0].rate, 1200);

  // Codes outside the table show as 1200 and are saved back as 160.
  for (std::uint8_t unknown : {0x00, 0x99, 0x01}) {
    EXPECT_EQ(BaudIndexForCode(unknown), 0) << int{unknown};
    EXPECT_EQ(BaudCodeForIndex(BaudIndexForCode(unknown)), 160);
  }
  EXPECT_THROW(BaudCodeForIndex(-1), std::out_of_range);
  EXPECT_THROW(BaudCodeForIndex(9), std::out_of_range);
}

TEST(BoardConfigTest, StoredRecordOfAnAnswerIs87BytesEndingInZeros) {
  std::array<std::uint8_t, kStoredRecordSize> buffer;
  buffer.fill(0x5A);  // even stray bytes past the answer must not be kept

  const StoredRecord record = StoredRecordFromAnswer(buffer);

  Bytes expected(kStoredRecordSize, 0x5A);
  Put(expected, 82, {0, 0, 0, 0, 0});
  EXPECT_EQ(record, expected);
  // Selecting the board copies its first 86 bytes: marker and trailer are still zero.
  const BoardConfig selected = BoardConfig::Decode(record);
  EXPECT_EQ(selected.SaveMarker, 0);
  EXPECT_EQ(selected.Trailer, (std::array<std::uint8_t, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace lanthorn
