#pragma once

#include <string>

#include "common/window_services.h"
#include "config/board_state.h"
#include "config/settings_fields.h"
#include "config/status_window.h"
#include "platform/platform.h"

namespace lanthorn {

class ConfigTransport;

// Sends a firmware file to the selected module: announces it with FIRS, then streams the
// file over the status window's connection to port 1470.
class FirmwareUpload : public FirmwareTransfer {
 public:
  FirmwareUpload(Platform& platform, BoardState& state, SettingsFields& fields,
                 ConfigTransport& transport, StatusWindowHost& host);
  FirmwareUpload(const FirmwareUpload&) = delete;
  FirmwareUpload& operator=(const FirmwareUpload&) = delete;

  void UploadFirmware();
  void Transfer(frmState& window) override;

 private:
  Platform& platform_;
  BoardState& state_;
  SettingsFields& fields_;
  ConfigTransport& transport_;
  StatusWindowHost& host_;
  std::string FirmwarePath;
};

}  // namespace lanthorn
