#pragma once

#include "common/window_services.h"
#include "config/board_discovery.h"
#include "config/board_state.h"
#include "config/config_transport.h"
#include "config/firmware_upload.h"
#include "config/settings_editor.h"
#include "config/settings_fields.h"
#include "config/settings_save.h"
#include "engine/config_channel.h"
#include "platform/window_platform.h"

namespace lanthorn {

// Panel 1 and everything that talks to the modules: the board list and search, the settings
// editor and save, and the firmware upload, each driving its operation on the channel.
class ModuleConfiguration {
 public:
  // `channel` is the process's configuration channel; it outlives this unit.
  ModuleConfiguration(WindowPlatform& platform, BoardState& state, ConfigChannel& channel,
                      Delay& delay, StatusWindowHost& host);
  ModuleConfiguration(const ModuleConfiguration&) = delete;
  ModuleConfiguration& operator=(const ModuleConfiguration&) = delete;

  // Start-up: the board list's column, the configuration channel bound (throws SocketError
  // when port 5001 is held) and the serial selection lists.
  void Load();
  // Start-up: the direct-search address box is shown (it lies beyond the window's edge).
  void ShowDirectAddress();

  void SearchBoards() { discovery_.SearchBoards(); }
  void SaveBoardSettings() { save_.SaveBoardSettings(); }
  void UploadFirmware() { upload_.UploadFirmware(); }
  // What the status window sends once its firmware connection stands.
  FirmwareTransfer& firmware_transfer() { return upload_; }

  SettingsFields fields;

 private:
  ConfigChannel& channel_;
  ConfigTransport transport_;
  SettingsEditor editor_;
  SettingsSave save_;
  BoardDiscovery discovery_;
  FirmwareUpload upload_;
};

}  // namespace lanthorn
