#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/window_services.h"
#include "config/board_state.h"
#include "config/settings_fields.h"
#include "config/status_window.h"
#include "engine/firmware_send.h"
#include "platform/files.h"
#include "platform/window_platform.h"

namespace lanthorn {

inline constexpr char kOpenLogTitle[] = "File Select";
inline constexpr char kOpenLogFilter[] = "Bin File (*.bin)|*.bin|All File (*.*)|*.*";
inline constexpr char kDirectNotReady[] =
    "The module did not get ready for a direct upload. Nothing was sent.";

inline constexpr int kDirectPauseMs = 3000;
// How long a direct-mode upload waits for the module's go-ahead before it gives up.
inline constexpr int kDirectGoAheadWaitMs = 10000;

// Sends a firmware file to the selected module: announces it with FIRS, then has the status
// window stream the file over its connection to port 1470.
class FirmwareUpload : public FirmwareTransfer {
 public:
  FirmwareUpload(WindowPlatform& platform, BoardState& state, SettingsFields& fields,
                 ConfigChannel& channel, StatusWindowHost& host, Files& files);
  FirmwareUpload(const FirmwareUpload&) = delete;
  FirmwareUpload& operator=(const FirmwareUpload&) = delete;

  void UploadFirmware();
  FirmwareSend* PreparedSend() override { return send_.get(); }
  std::unique_ptr<FileReader> OpenFirmware() override { return files_.Open(FirmwarePath); }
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

  WindowPlatform& platform_;
  BoardState& state_;
  SettingsFields& fields_;
  ConfigChannel& channel_;
  StatusWindowHost& host_;
  Files& files_;
  std::unique_ptr<Timer> direct_wait_;
  bool direct_ready_ = false;
  std::unique_ptr<FirmwareSend> send_;  // while the status window is up
};

}  // namespace lanthorn
