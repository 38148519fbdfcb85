#include "engine/firmware_send.h"

#include <algorithm>
#include <utility>

#include "protocol/config_messages.h"

namespace lanthorn {

namespace {

constexpr std::uint64_t kLargestLength = 0xFFFFFFFFu;

std::uint64_t ChunkCount(std::uint64_t bytes) {
  return (bytes + kFirmwareChunkSize - 1) / kFirmwareChunkSize;
}

}  // namespace

std::string UploadProgressText(std::uint64_t sent, std::uint64_t length) {
  if (length == 0) return {};
  const std::uint64_t percent = sent * 100 / length;
  if (sent >= length) return "100%";
  std::uint64_t left_ms = ChunkCount(length - sent) * kChunkPauseMs;
  if (sent == 0) left_ms += kPrefixPauseMs;
  const std::uint64_t seconds = (left_ms + 999) / 1000;
  const std::uint64_t ss = seconds % 60;
  return std::to_string(percent) + "% - " + std::to_string(seconds / 60) + ":" +
         (ss < 10 ? "0" : "") + std::to_string(ss) + " left";
}

FirmwareSend::FirmwareSend(ConfigChannel& channel, const BoardConfig& record)
    : channel_(channel), record_(record), claim_(channel.Claim(record.Mac)) {}

void FirmwareSend::Announce(const std::optional<BoardRoute>& route) {
  channel_.Send(BuildFirsMessage(record_), route);
}

Bytes FirmwareSend::Begin(std::unique_ptr<FileReader> file, double now_ms) {
  const std::uint64_t length = file->size();
  // The prefix cannot describe more, and an empty image is no firmware.
  if (length == 0 || length > kLargestLength) {
    throw FileError("Cannot send a file of " + std::to_string(length) + " bytes");
  }
  file_ = std::move(file);
  length_ = length;
  sent_ = 0;
  pending_ = 0;
  length_check_due_ = now_ms + kPrefixPauseMs;
  next_due_ = length_check_due_ + kChunkPauseMs;
  return {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
          static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
}

Bytes FirmwareSend::NextChunk() {
  // The window's driver handles events between chunks; a close heard there ends the send.
  if (ended_) throw FileError("The firmware send has ended");
  const std::size_t chunk = static_cast<std::size_t>(
      std::min<std::uint64_t>(kFirmwareChunkSize, length_ - sent_ - pending_));
  Bytes bytes = file_->Read(chunk);
  pending_ += chunk;
  return bytes;
}

void FirmwareSend::ChunkHandedOver(double now_ms) {
  sent_ += pending_;
  pending_ = 0;
  // Due from the hand-over, so the time the send took does not shorten the next pause,
  // and the time events took before it does not add up from chunk to chunk.
  next_due_ = now_ms + kChunkPauseMs;
}

void FirmwareSend::Finish() {
  file_.reset();
  finished_ = true;
}

FirmwareVerdict FirmwareSend::ConnectionEnded(long unwritten) {
  const bool delivered = length_ != 0 && sent_ == length_ && unwritten == 0;
  return Give(delivered ? FirmwareVerdict::kDelivered : FirmwareVerdict::kFailed);
}

FirmwareVerdict FirmwareSend::ConnectionError(long unwritten) {
  if (ended_) return FirmwareVerdict::kPending;
  if (finished_ && sent_ == length_ && unwritten == 0) return FirmwareVerdict::kPending;
  return Give(FirmwareVerdict::kFailed);
}

FirmwareVerdict FirmwareSend::Fail() { return Give(FirmwareVerdict::kFailed); }

void FirmwareSend::Cancel() {
  if (ended_) return;
  ended_ = true;
  file_.reset();
  claim_.reset();
}

FirmwareVerdict FirmwareSend::Give(FirmwareVerdict verdict) {
  if (ended_) return FirmwareVerdict::kPending;
  Cancel();
  return verdict;
}

}  // namespace lanthorn
