#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/board_state.h"
#include "controls/controls.h"
#include "engine/config_channel.h"
#include "platform/window_platform.h"
#include "site/firmware_batch.h"
#include "site/module_table.h"
#include "site/plan_checks.h"
#include "site/settings_batch.h"

namespace lanthorn {

inline constexpr char kUploadManyCaption[] = "Upload Firmware...";
inline constexpr char kAssignAddressesCaption[] = "Assign Addresses...";
inline constexpr char kCopySettingsCaption[] = "Copy Settings...";
inline constexpr char kRetryCaption[] = "Retry";
inline constexpr char kCancelBatchCaption[] = "Cancel";
inline constexpr char kStatusColumnTitle[] = "Status";
// The Modules window's setting: how many firmware streams run at once.
inline constexpr char kUploadsAtOnceKey[] = "UploadsAtOnce";
inline constexpr int kMostUploadsAtOnce = 254;
inline constexpr char kCloseWhileBusy[] =
    "Work on the modules is still running. Cancel it and close the window?";

// How long firmware of `bytes` takes to reach `modules` modules at most `at_once` at a time:
// each stream's announcement pause, length pause and chunks at the pace, wave after wave,
// the starts kBatchSpacingMs apart.
std::uint64_t BatchUploadMs(std::uint64_t bytes, std::size_t modules, std::size_t at_once);
// "1:05"
std::string DurationText(std::uint64_t ms);

// The Modules window's work on many modules at once: firmware, addresses and copied settings
// for the selected rows, each previewed and confirmed, then run as a batch whose rows show
// their progress and result. Confirmed writes go into the board table as a save's do.
class ModuleBatches : private FirmwareBatchListener, private SettingsBatchListener {
 public:
  ModuleBatches(BoardState& state, ModuleTable& table, WindowPlatform& platform,
                ConfigChannel& channel);
  ModuleBatches(const ModuleBatches&) = delete;
  ModuleBatches& operator=(const ModuleBatches&) = delete;

  // The rows the user selected among those shown, and the current one (the source of a copy).
  void SetSelection(std::vector<std::string> macs, std::string current);

  void UploadFirmware();
  void AssignAddresses();
  void CopySettings();
  // Runs the selected rows that failed or were cancelled again.
  void Retry();
  // Ends every waiting and running row of both batches.
  void Cancel();

  bool busy() const;
  // The rows whose operation is waiting or running: a new search keeps them.
  std::vector<std::string> Unfinished() const;
  // The row's progress or result in words; empty when no batch has touched it.
  std::string StatusText(const std::string& mac) const;

  // A row's status changed.
  Signal<const std::string&> row_changed;

  Button cmdUpload{"cmdUpload"};
  Button cmdAssign{"cmdAssign"};
  Button cmdCopy{"cmdCopy"};
  Button cmdRetry{"cmdRetry"};
  Button cmdCancel{"cmdCancel"};

 private:
  enum class Kind { kFirmware, kSettings };

  void OnUploadRowChanged(const std::string& mac) override;
  void OnUploadBatchOver() override;
  void OnSettingsRowChanged(const std::string& mac) override;
  void OnSettingsConfirmed(const BoardConfig& written, const ConfigArrival& answer) override;
  void OnSettingsBatchOver() override;

  // The selected rows that are shown, in the table's order.
  std::vector<const ModuleRow*> Selected() const;
  bool CanRetry(const std::string& mac) const;
  void UpdateButtons();
  // The file the user chose and its size, or nothing.
  std::optional<std::pair<std::string, std::uint64_t>> ChooseFirmware();
  int UploadsAtOnce();
  bool Confirm(const std::string& title, const std::string& text);
  void Tell(const std::string& title, const std::string& text);
  // Sends the planned records, one SETT each.
  void Write(const std::vector<PlannedModule>& plan);
  std::optional<BoardRoute> RouteOf(const std::string& mac) const;

  BoardState& state_;
  ModuleTable& table_;
  WindowPlatform& platform_;
  FirmwareBatch firmware_;
  SettingsBatch settings_;
  std::vector<std::string> selection_;
  std::string current_;
  std::map<std::string, Kind> last_;  // the batch that touched each row last
};

}  // namespace lanthorn
