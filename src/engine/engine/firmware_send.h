#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/config_channel.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "protocol/board_config.h"

namespace lanthorn {

inline constexpr char kNoExisting[] = "No existing ";
inline constexpr char kEmptyFile[] = "Empty file ";

inline constexpr char kFailToUpload[] = "Fail to upload";
inline constexpr char kCompleteUploading[] = "Complete uploading";

inline constexpr int kFirmwarePort = 1470;
inline constexpr int kFirmwareChunkSize = 1024;
// After the length, before the connection is looked at once.
inline constexpr int kPrefixPauseMs = 300;
// Before each chunk, from the hand-over of the one before.
inline constexpr int kChunkPauseMs = 500;
// After FIRS, before connecting: the module gets ready to listen.
inline constexpr int kAnnouncePauseMs = 500;
// After the last chunk, how long the module has to close the connection itself.
inline constexpr int kFirmwareEndWaitMs = 3000;

// The text on a progress bar: the share sent and the time the rest takes at the pace.
std::string UploadProgressText(std::uint64_t sent, std::uint64_t length);

enum class FirmwareVerdict { kPending, kDelivered, kFailed };

// The rules of one firmware send to one module, whoever drives it: FIRS for the record,
// then, on a connection to port 1470 that the driver owns, the 4-byte big-endian length and
// the file in 1024-byte chunks, each due 500 ms after the one before was handed over; and
// the verdict from the connection's end. The driver asks when the next step is due, does it,
// and reports what its socket saw; once a verdict is given every later report is kPending.
class FirmwareSend {
 public:
  // Takes the module for this send. Throws ModuleBusy.
  FirmwareSend(ConfigChannel& channel, const BoardConfig& record);
  FirmwareSend(const FirmwareSend&) = delete;
  FirmwareSend& operator=(const FirmwareSend&) = delete;

  const BoardConfig& record() const { return record_; }

  // FIRS with the record, unchanged. Throws SocketError.
  void Announce(const std::optional<BoardRoute>& route = std::nullopt);

  // The connection stands: `file` is what goes, from its first byte. Returns the length
  // prefix to hand over now (`now_ms` on the driver's clock). Throws FileError for an empty
  // file or one larger than the prefix can tell.
  Bytes Begin(std::unique_ptr<FileReader> file, double now_ms);
  // When the connection is looked at once, before the first chunk.
  double LengthCheckDue() const { return length_check_due_; }
  bool MoreChunks() const { return sent_ + pending_ < length_; }
  // When the next chunk may be handed over.
  double NextChunkDue() const { return next_due_; }
  // Reads the next chunk (at most 1024 bytes). Throws FileError, also once the send ended.
  Bytes NextChunk();
  // The chunk read last went to the socket at `now_ms`.
  void ChunkHandedOver(double now_ms);
  // The transfer is through: the file is closed and the driver waits kFirmwareEndWaitMs
  // for the module to close the connection.
  void Finish();

  // The module closed the connection, or the end wait ran out: the firmware arrived only
  // if every byte was handed over and the socket wrote every one out (`unwritten` 0).
  FirmwareVerdict ConnectionEnded(long unwritten);
  // The socket reported an error. Before Finish that is a failure; after it, the module
  // restarting, unless bytes were still waiting to go out.
  FirmwareVerdict ConnectionError(long unwritten);
  // A step of the driver failed (a refused connect, a lost connection, a send).
  FirmwareVerdict Fail();
  // The send is dropped; no verdict follows.
  void Cancel();

  bool ended() const { return ended_; }
  bool finished() const { return finished_; }
  std::uint64_t length() const { return length_; }
  std::uint64_t sent() const { return sent_; }

 private:
  FirmwareVerdict Give(FirmwareVerdict verdict);

  ConfigChannel& channel_;
  BoardConfig record_;
  std::unique_ptr<ConfigChannel::MacClaim> claim_;
  std::unique_ptr<FileReader> file_;
  std::uint64_t length_ = 0;
  std::uint64_t sent_ = 0;
  std::uint64_t pending_ = 0;  // read, not yet handed over
  double length_check_due_ = 0;
  double next_due_ = 0;
  bool finished_ = false;
  bool ended_ = false;
};

}  // namespace lanthorn
