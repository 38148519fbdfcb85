#pragma once

#include <string>

#include "config/board_state.h"
#include "config/settings_fields.h"
#include "platform/diagnostics.h"
#include "platform/dialogs.h"

namespace lanthorn {

// Shows a board's stored record in the editor's controls and keeps the controls' enable
// rules, the parity list and the preset values.
class SettingsEditor {
 public:
  // Connects the rules, Preset and the board list to their controls.
  SettingsEditor(SettingsFields& fields, BoardState& state, Dialogs& dialogs,
                 Diagnostics& diagnostics);
  SettingsEditor(const SettingsEditor&) = delete;
  SettingsEditor& operator=(const SettingsEditor&) = delete;

  // Fills the five serial selection lists with their entries and data; none is selected.
  void FillSelectionLists();

  // Copies the board stored under `key` into SelectedBoard and shows it.
  void ShowBoardSettings(const std::string& key);

  // Writes the default values into the controls; saves nothing.
  void Preset();

 private:
  void ShowFields();
  void DhcpOptionRule(int index);
  void DhcpCheckRule();
  void DnsRule();
  void DataBitsRule();
  void SetAddressBoxesEnabled(bool enabled);

  SettingsFields& fields_;
  BoardState& state_;
  Dialogs& dialogs_;
  Diagnostics& diagnostics_;
};

}  // namespace lanthorn
