#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/settings_write.h"
#include "platform/event_loop.h"
#include "site/firmware_batch.h"
#include "site/paced_queue.h"

namespace lanthorn {

inline constexpr char kBatchSaved[] = "Saved";
inline constexpr char kBatchNotConfirmed[] = "Not confirmed";
inline constexpr char kBatchSavedLate[] = "Saved (late)";

// One module of a settings batch: the record it is to be given, as a save encodes it.
struct SettingsBatchRow {
  BoardConfig record;
  std::optional<BoardRoute> route;
  BatchRowState state = BatchRowState::kWaiting;
  // "Saved", "Not confirmed", "Saved (late)", "Cancelled", or why the SETT did not go out.
  std::string result;
};

class SettingsBatchListener {
 public:
  virtual ~SettingsBatchListener() = default;
  virtual void OnSettingsRowChanged(const std::string& mac) = 0;
  // The module confirmed `written` (in time or late): what the board list keeps of it.
  virtual void OnSettingsConfirmed(const BoardConfig& written, const ConfigArrival& answer) = 0;
  // No row is waiting or running any more.
  virtual void OnSettingsBatchOver() = 0;
};

// One SETT per module, at least kBatchSpacingMs apart, each waiting for its module's SETC
// as long as a save waits. A SETC that comes after the wait still counts: the row then
// reads "Saved (late)".
class SettingsBatch {
 public:
  SettingsBatch(ConfigChannel& channel, EventLoop& loop, SettingsBatchListener& listener,
                int wait_ms);
  ~SettingsBatch();
  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;

  struct Target {
    BoardConfig record;
    std::optional<BoardRoute> route;
  };
  // Queues each write behind those waiting; a module whose row is waiting or running keeps it.
  void Start(const std::vector<Target>& targets);
  // Sends a row that was not confirmed, failed or was cancelled again.
  void Retry(const std::string& mac);
  // Waiting and running rows end as "Cancelled".
  void Cancel();

  bool busy() const;
  const std::deque<SettingsBatchRow>& rows() const { return rows_; }
  const SettingsBatchRow* Find(const std::string& mac) const;

 private:
  struct Write;
  class WriteResult;
  SettingsBatchRow* Row(const std::string& mac);
  Write& WriteOf(const std::string& mac);
  // False when the row ended at once.
  bool Send(SettingsBatchRow& row);
  void Finished(const std::string& mac, const SettingsWriteResult& result);
  void HeardLate(std::string mac, const ConfigArrival& answer);
  void End(SettingsBatchRow& row, BatchRowState state, const std::string& result);
  void ReportIfOver();

  ConfigChannel& channel_;
  EventLoop& loop_;
  SettingsBatchListener& listener_;
  int wait_ms_;
  std::deque<SettingsBatchRow> rows_;           // a row stays put while others are added
  std::vector<std::unique_ptr<Write>> writes_;  // one per row, by MAC
  PacedQueue queue_;
  bool over_reported_ = true;
};

}  // namespace lanthorn
