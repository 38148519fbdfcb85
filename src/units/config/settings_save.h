#pragma once

#include <array>
#include <cstdint>

#include "common/window_services.h"
#include "config/board_state.h"
#include "config/settings_fields.h"
#include "engine/settings_write.h"
#include "platform/diagnostics.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"

namespace lanthorn {

// Checks and encodes the editor's controls into SelectedBoard, writes it to the board and
// takes the board's confirmation into the board table.
class SettingsSave : private SettingsWriteListener {
 public:
  // The SETT goes out on `channel`; `host` shows the result.
  SettingsSave(SettingsFields& fields, BoardState& state, Dialogs& dialogs, ConfigChannel& channel,
               EventLoop& loop, StatusWindowHost& host, Diagnostics& diagnostics);
  SettingsSave(const SettingsSave&) = delete;
  SettingsSave& operator=(const SettingsSave&) = delete;

  void SaveBoardSettings();

  // A SETC answer's record (only the MAC, its first 6 bytes, is read).
  void BoardUpdate(const std::array<std::uint8_t, kStoredRecordSize>& record);

 private:
  SettingsValues ReadFields() const;
  TextBox& BoxOf(AddressField field);
  void OnSettingsWriteResult(const SettingsWriteResult& result) override;

  SettingsFields& fields_;
  BoardState& state_;
  Dialogs& dialogs_;
  StatusWindowHost& host_;
  Diagnostics& diagnostics_;
  SettingsWrite write_;
};

}  // namespace lanthorn
