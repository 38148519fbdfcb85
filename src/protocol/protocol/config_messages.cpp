#include "protocol/config_messages.h"

#include <algorithm>

namespace lanthorn {

namespace {

Bytes BuildRecordMessage(const MessageTag& tag, const BoardConfig& record) {
  const auto bytes = record.Encode();
  // Sized once and filled: growing it by insert trips GCC 12's -Warray-bounds at -O3.
  Bytes message(tag.size() + bytes.size());
  std::copy(bytes.begin(), bytes.end(), std::copy(tag.begin(), tag.end(), message.begin()));
  return message;
}

}  // namespace

Bytes BuildFindMessage() { return Bytes(kFindTag.begin(), kFindTag.end()); }

Bytes BuildSettMessage(const BoardConfig& record) { return BuildRecordMessage(kSettTag, record); }

Bytes BuildFirsMessage(const BoardConfig& record) { return BuildRecordMessage(kFirsTag, record); }

Answer ParseAnswer(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, kAnswerReadSize> scratch{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), scratch.size()), scratch.begin());

  Answer answer;
  std::copy_n(scratch.begin(), answer.tag.size(), answer.tag.begin());
  std::copy_n(scratch.begin() + answer.tag.size(), kAnswerRecordSize, answer.record.begin());
  if (answer.tag == kIminTag) {
    answer.kind = AnswerKind::kImin;
  } else if (answer.tag == kSetcTag) {
    answer.kind = AnswerKind::kSetc;
  }
  return answer;
}

}  // namespace lanthorn
