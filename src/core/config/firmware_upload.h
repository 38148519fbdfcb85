#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/window_services.h"
#include "config/board_state.h"
#include "config/firmware_file.h"
#include "config/settings_fields.h"
#include "config/status_window.h"
#include "platform/platform.h"

namespace lanthorn {

class ConfigSender;

inline constexpr char kOpenLogTitle[] = "File Select";
inline constexpr char kOpenLogFilter[] = "Bin File (*.bin)|*.bin|All File (*.*)|*.*";
inline constexpr char kNoExisting[] = "No existing ";
inline constexpr char kEmptyFile[] = "Empty file ";
inline constexpr char kDirectNotReady[] =
    "The module did not get ready for a direct upload. Nothing was sent.";

inline constexpr int kFirmwareChunkSize = 1024;
inline constexpr int kPrefixPauseMs = 300;
inline constexpr int kChunkPauseMs = 500;
inline constexpr int kAnnouncePauseMs = 500;
inline constexpr int kDirectPauseMs = 3000;
// How long a direct-mode upload waits for the module's go-ahead before it gives up.
inline constexpr int kDirectGoAheadWaitMs = 10000;

// The text on the progress bar: the share sent and the time the rest takes at the pace.
std::string UploadProgressText(std::uint64_t sent, std::uint64_t length);

// Sends a firmware file to the selected module: announces it with FIRS, then streams the
// file over the status window's connection to port 1470.
class FirmwareUpload : public FirmwareTransfer {
 public:
  FirmwareUpload(Platform& platform, BoardState& state, SettingsFields& fields,
                 ConfigSender& sender, StatusWindowHost& host, FirmwareFiles& files);
  FirmwareUpload(const FirmwareUpload&) = delete;
  FirmwareUpload& operator=(const FirmwareUpload&) = delete;

  void UploadFirmware();
  void Transfer(frmState& window) override;
  // The go-ahead of a direct-mode upload. Nothing in the program gives it yet, so a
  // direct-mode upload gives up after kDirectGoAheadWaitMs.
  void DirectUploadReady() { direct_ready_ = true; }

  // The file dialog's settings.
  FileOpenRequest OpenLog;
  std::string FirmwarePath;

 private:
  // Whether the user chose a file that can be sent; FirmwarePath then names it.
  bool ChooseFile();
  bool WaitForDirectGoAhead();
  // Blocks until `due` on the loop's clock; returns at once when that has passed.
  void PauseUntil(double due);

  Platform& platform_;
  BoardState& state_;
  SettingsFields& fields_;
  ConfigSender& sender_;
  StatusWindowHost& host_;
  FirmwareFiles& files_;
  std::unique_ptr<Timer> direct_wait_;
  bool direct_ready_ = false;
};

}  // namespace lanthorn
