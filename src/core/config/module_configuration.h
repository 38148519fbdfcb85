#pragma once

#include "common/window_services.h"
#include "config/board_discovery.h"
#include "config/board_state.h"
#include "config/config_transport.h"
#include "config/firmware_file.h"
#include "config/firmware_upload.h"
#include "config/settings_editor.h"
#include "config/settings_fields.h"
#include "config/settings_save.h"
#include "platform/platform.h"

namespace lanthorn {

// Panel 1 and everything that talks to the modules: the board list and search, the settings
// editor and save, and the firmware upload, over the configuration sockets.
class ModuleConfiguration : public ConfigAnswers {
 public:
  // `channel` is the process's configuration channel; it outlives this unit.
  ModuleConfiguration(Platform& platform, BoardState& state, ConfigChannel& channel, Delay& delay,
                      StatusWindowHost& host);
  ModuleConfiguration(const ModuleConfiguration&) = delete;
  ModuleConfiguration& operator=(const ModuleConfiguration&) = delete;

  // Start-up: the board list's column, the configuration socket bound (throws SocketError
  // when port 5001 is held) and the serial selection lists.
  void Load();
  // Start-up: the direct-search address box is shown (it lies beyond the window's edge).
  void ShowDirectAddress();

  void SearchBoards() { discovery_.SearchBoards(); }
  void SaveBoardSettings() { save_.SaveBoardSettings(); }
  void UploadFirmware() { upload_.UploadFirmware(); }
  // What the status window runs once its firmware connection stands.
  FirmwareTransfer& firmwareTransfer() { return upload_; }

  void BoardAdd(const RecordBuffer& record) override;
  void BoardUpdate(const RecordBuffer& record) override;

  SettingsFields fields;

 private:
  ConfigTransport transport_;
  SettingsEditor editor_;
  SettingsSave save_;
  BoardDiscovery discovery_;
  DiskFirmwareFiles files_;
  FirmwareUpload upload_;
};

}  // namespace lanthorn
