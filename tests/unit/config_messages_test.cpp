#include "protocol/config_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace lanthorn {
namespace {

Bytes Tagged(const std::string& tag, std::size_t size, std::uint8_t fill) {
  Bytes bytes(size, fill);
  for (std::size_t i = 0; i < tag.size() && i < size; ++i) {
    bytes[i] = static_cast<std::uint8_t>(tag[i]);
  }
  return bytes;
}

TEST(ConfigMessagesTest, RequestsCarryTheirTagAndTheWholeRecord) {
  EXPECT_EQ(BuildFindMessage(), (Bytes{0x46, 0x49, 0x4E, 0x44}));

  // Record bytes made independently of the codec.
  Bytes record(kRecordSize);
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(200 - i);
  const BoardConfig config = BoardConfig::Decode(record);

  const struct {
    Bytes message;
    Bytes tag;
  } cases[] = {
      {BuildSettMessage(config), {0x53, 0x45, 0x54, 0x54}},
      {BuildFirsMessage(config), {0x46, 0x49, 0x52, 0x53}},
  };
  for (const auto& c : cases) {
    Bytes expected = c.tag;
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(c.message.size(), 90u);
    EXPECT_EQ(c.message, expected);
  }
}

TEST(ConfigMessagesTest, ParseAnswerClassifiesByExactUpperCaseTag) {
  const struct {
    std::string tag;
    AnswerKind kind;
  } cases[] = {
      {"IMIN", AnswerKind::kImin},  {"SETC", AnswerKind::kSetc},  {"imin", AnswerKind::kOther},
      {"setc", AnswerKind::kOther}, {"IMIn", AnswerKind::kOther}, {"SETT", AnswerKind::kOther},
      {"FIND", AnswerKind::kOther}, {"FIRS", AnswerKind::kOther}, {"IMI", AnswerKind::kOther},
      {"", AnswerKind::kOther},
  };
  for (const auto& c : cases) {
    // The fill must not complete a short tag: "IMI" + 'N' would read as IMIN.
    EXPECT_EQ(ParseAnswer(Tagged(c.tag, 100, 0x4D)).kind, c.kind) << c.tag;
  }
  EXPECT_EQ(ParseAnswer(Tagged("IMI", 100, 'N')).kind, AnswerKind::kImin);
}

TEST(ConfigMessagesTest, RecordBufferIsMessageBytes4To85ThenZeros) {
  const struct {
    const char* name;
    std::size_t size;
  } cases[] = {{"86 bytes", 86}, {"100 bytes", 100}, {"more than read", 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes message = Tagged("IMIN", c.size, 0);
    for (std::size_t i = 4; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i + 1);

    const Answer answer = ParseAnswer(message);

    RecordBuffer expected{};
    for (std::size_t i = 0; i < 82; ++i) expected[i] = static_cast<std::uint8_t>(i + 5);
    EXPECT_EQ(answer.record, expected);
    EXPECT_EQ(answer.tag, kIminTag);
  }
}

TEST(ConfigMessagesTest, ShortOrFailedReadsReadAsZeros) {
  const Answer empty = ParseAnswer(Bytes{});
  EXPECT_EQ(empty.kind, AnswerKind::kOther);
  EXPECT_EQ(empty.record, RecordBuffer{});

  Bytes partial = Tagged("SETC", 10, 0x77);
  const Answer answer = ParseAnswer(partial);
  RecordBuffer expected{};
  for (std::size_t i = 0; i < 6; ++i) expected[i] = 0x77;
  EXPECT_EQ(answer.kind, AnswerKind::kSetc);
  EXPECT_EQ(answer.record, expected);
}

}  // namespace
}  // namespace lanthorn
