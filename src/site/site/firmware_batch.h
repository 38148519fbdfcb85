#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/firmware_send_runner.h"
#include "platform/event_loop.h"
#include "site/paced_queue.h"

namespace lanthorn {

inline constexpr int kDefaultUploadsAtOnce = 16;
inline constexpr char kBatchCancelled[] = "Cancelled";

enum class BatchRowState { kWaiting, kRunning, kSucceeded, kFailed, kCancelled };

// One module of a firmware batch as its row shows it.
struct FirmwareBatchRow {
  FirmwareTarget target;
  BatchRowState state = BatchRowState::kWaiting;
  std::uint64_t sent = 0;
  std::uint64_t length = 0;
  // "Complete uploading", "Fail to upload (why)" or "Cancelled" once it ended.
  std::string result;
};

class FirmwareBatchListener {
 public:
  virtual ~FirmwareBatchListener() = default;
  // The row of `mac` (MacKeyText) moved on: started, progressed or ended.
  virtual void OnUploadRowChanged(const std::string& mac) = 0;
  // No row is waiting or running any more.
  virtual void OnUploadBatchOver() = 0;
};

// Firmware to many modules at once: each its own FIRS, connection and paced stream, at most
// `limit` at a time and the announcements at least kBatchSpacingMs apart; the rest wait
// their turn. One failing module never stops the others.
class FirmwareBatch : private FirmwareSendListener {
 public:
  // Opens the file afresh for one module. Throws FileError.
  using FileOpener = std::function<std::unique_ptr<FileReader>()>;

  FirmwareBatch(ConfigChannel& channel, SocketFactory& sockets, EventLoop& loop,
                FirmwareBatchListener& listener);
  ~FirmwareBatch() override;
  FirmwareBatch(const FirmwareBatch&) = delete;
  FirmwareBatch& operator=(const FirmwareBatch&) = delete;

  void SetLimit(int uploads_at_once);
  // Queues every target behind the rows waiting already; a module that has a row already
  // keeps it, and is queued again only when its row has ended.
  void Start(const std::vector<FirmwareTarget>& targets, const FileOpener& open);
  // Queues a row that failed or was cancelled again, with the file of its batch.
  void Retry(const std::string& mac);
  // Waiting rows end at once, running ones once their connection is closed: all "Cancelled".
  void Cancel();

  bool busy() const;
  const std::deque<FirmwareBatchRow>& rows() const { return rows_; }
  const FirmwareBatchRow* Find(const std::string& mac) const;
  // The row's progress ("40% 00:12") while it runs, else its state or result in words.
  static std::string StatusText(const FirmwareBatchRow& row);

 private:
  void OnFirmwareProgress(const MacBytes& mac, std::uint64_t sent, std::uint64_t length) override;
  void OnFirmwareResult(const MacBytes& mac, FirmwareOutcome outcome,
                        const std::string& detail) override;
  FirmwareBatchRow* Row(const std::string& mac);
  // False when the row ended at once.
  bool Launch(FirmwareBatchRow& row);
  void End(FirmwareBatchRow& row, BatchRowState state, const std::string& result);
  void ReportIfOver();

  FirmwareBatchListener& listener_;
  FirmwareSendRunner runner_;
  std::deque<FirmwareBatchRow> rows_;        // a row stays put while others are added
  std::map<std::string, FileOpener> files_;  // each row's file
  std::size_t limit_ = kDefaultUploadsAtOnce;
  PacedQueue queue_;
  bool over_reported_ = true;
};

}  // namespace lanthorn
