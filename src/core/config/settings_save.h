#pragma once

#include <array>
#include <cstdint>

#include "common/window_services.h"
#include "config/board_state.h"
#include "config/settings_fields.h"
#include "platform/bytes.h"
#include "platform/dialogs.h"

namespace lanthorn {

class ConfigSender;

// Checks and encodes the editor's controls into SelectedBoard, sends it to the board and
// takes the board's confirmation into the board table.
class SettingsSave {
 public:
  // The SETT goes out through `sender`; `host` shows the result.
  SettingsSave(SettingsFields& fields, BoardState& state, Dialogs& dialogs, ConfigSender& sender,
               StatusWindowHost& host);
  SettingsSave(const SettingsSave&) = delete;
  SettingsSave& operator=(const SettingsSave&) = delete;

  void SaveBoardSettings();

  // A SETC answer's record (only the MAC, its first 6 bytes, is read).
  void BoardUpdate(const std::array<std::uint8_t, kStoredRecordSize>& record);

 private:
  void EncodeFields();

  SettingsFields& fields_;
  BoardState& state_;
  Dialogs& dialogs_;
  ConfigSender& sender_;
  StatusWindowHost& host_;
};

}  // namespace lanthorn
