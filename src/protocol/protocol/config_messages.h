#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/bytes.h"
#include "protocol/board_config.h"

namespace lanthorn {

// A message tag: four ASCII letters, compared byte by byte.
using MessageTag = std::array<std::uint8_t, 4>;

inline constexpr MessageTag kFindTag{'F', 'I', 'N', 'D'};
inline constexpr MessageTag kIminTag{'I', 'M', 'I', 'N'};
inline constexpr MessageTag kSettTag{'S', 'E', 'T', 'T'};
inline constexpr MessageTag kSetcTag{'S', 'E', 'T', 'C'};
inline constexpr MessageTag kFirsTag{'F', 'I', 'R', 'S'};

// An arrival of this many bytes or fewer is read and dropped unparsed.
inline constexpr long kDroppedArrivalSize = 85;
// The most bytes of one arrival that are read; the rest never matter.
inline constexpr long kAnswerReadSize = 100;

// The record part of an answer as handed to BoardAdd and BoardUpdate: message bytes 4..85,
// then five zero bytes.
using RecordBuffer = std::array<std::uint8_t, kStoredRecordSize>;

// "FIND", 4 bytes.
Bytes BuildFindMessage();
// "SETT" + the 86 record bytes, 90 bytes.
Bytes BuildSettMessage(const BoardConfig& record);
// "FIRS" + the 86 record bytes, 90 bytes.
Bytes BuildFirsMessage(const BoardConfig& record);

enum class AnswerKind { kOther, kImin, kSetc };

struct Answer {
  AnswerKind kind = AnswerKind::kOther;
  MessageTag tag{};
  RecordBuffer record{};
};

// Splits the bytes read from one arrival into tag and record buffer. Bytes missing from a
// short read count as zero, so a failed read gives a zero tag that names no answer.
Answer ParseAnswer(std::span<const std::uint8_t> bytes);

}  // namespace lanthorn
