#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "config/board_state.h"
#include "config/settings_fields.h"
#include "platform/bytes.h"
#include "platform/dialogs.h"

namespace lanthorn {

// Checks and encodes the editor's controls into SelectedBoard, sends it to the board and
// takes the board's confirmation into the board table.
class SettingsSave {
 public:
  // `broadcast` sends one SETT datagram to every board (it throws when the send fails);
  // `showMsgWindow` opens the status window and returns when the user has closed it.
  SettingsSave(SettingsFields& fields, BoardState& state, Dialogs& dialogs,
               std::function<void(const Bytes&)> broadcast, std::function<void()> showMsgWindow);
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
  std::function<void(const Bytes&)> broadcast_;
  std::function<void()> showMsgWindow_;
};

}  // namespace lanthorn
