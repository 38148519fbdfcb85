#pragma once

#include <array>
#include <optional>
#include <string>

#include "config/board_state.h"
#include "controls/controls.h"
#include "engine/config_channel.h"
#include "modules/module_batches.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/network_interfaces.h"
#include "platform/settings_store.h"
#include "platform/window_platform.h"
#include "site/module_table.h"

namespace lanthorn {

inline constexpr char kModulesTitle[] = "Modules";
// Where the window's size and column widths are kept between runs.
inline constexpr char kModulesSettingsApplication[] = "Lanthorn";
inline constexpr char kModulesSettingsSection[] = "Modules";
inline constexpr char kExportCaption[] = "Export...";
inline constexpr char kExportDialogTitle[] = "Export";
inline constexpr char kExportFilter[] = "CSV File (*.csv)|*.csv|JSON File (*.json)|*.json";
inline constexpr int kModulesDefaultWidth = 1300;
inline constexpr int kModulesDefaultHeight = 420;

// The window's size and each column's width; a width of 0 leaves the column as the view
// sizes it.
struct ModulesLayout {
  int width = kModulesDefaultWidth;
  int height = kModulesDefaultHeight;
  std::array<int, kModuleColumnCount> column_widths{};
  bool operator==(const ModulesLayout&) const = default;
};

// The Modules window: every module of the last search in one table that follows the board
// list as answers come and records change, with sorting, a filter, the counts and the
// problems of each row. It owns its controls; the main window only composes it.
class ModulesWindow {
 public:
  // Its batches' messages go out on `channel`, the process's configuration channel.
  ModulesWindow(BoardState& state, WindowPlatform& platform, ConfigChannel& channel);
  ModulesWindow(const ModulesWindow&) = delete;
  ModulesWindow& operator=(const ModulesWindow&) = delete;

  // Opens the window with its stored size and column widths, or brings it to the front.
  void Show();
  void Close();
  // The user closes the window: while a batch runs, only once they agree to cancel it.
  void RequestClose();

  const ModulesLayout& layout() const { return layout_; }
  // The view reports what the user made of the window's size and the columns, once a
  // change has settled; a new layout goes to the settings store at once, so that it
  // survives however the program ends.
  void SetLayout(const ModulesLayout& layout);

  // Sorts by the column (0-based), as a click on its heading does: a second click on the
  // column sorting it turns the order round.
  void HeadingClicked(int column);

  // "Export...": the rows shown, to a .csv or .json file the user names.
  void Export();

  ModuleTable table;
  ModuleBatches batches;

  WindowState frmModules{"frmModules"};
  Label lblFilter{"lblFilter"};
  TextBox txtFilter{"txtFilter"};
  Label lblSort{"lblSort"};
  ComboBox cboSort{"cboSort"};  // -1: the order the modules answered in
  CheckBox chkDescending{"chkDescending"};
  Label lblCounts{"lblCounts"};
  Button cmdExport{"cmdExport"};

 private:
  void PutBoard(const std::string& key);
  // A new search: an empty table, judged against the PC's networks as they are now.
  void Restart();
  void ApplySort();
  // The count line, with the answers the search lost when it lost any.
  void ShowCounts();
  ModulesLayout StoredLayout();

  BoardState& state_;
  SettingsStore& settings_;
  NetworkInterfaces& interfaces_;
  Dialogs& dialogs_;
  Files& files_;
  Diagnostics& diagnostics_;
  ModulesLayout layout_;
  bool layout_loaded_ = false;
};

// "120,80,0,..." and back; a text that is not kModuleColumnCount numbers gives nothing.
std::string ColumnWidthsText(const std::array<int, kModuleColumnCount>& widths);
std::optional<std::array<int, kModuleColumnCount>> ParseColumnWidths(const std::string& text);

}  // namespace lanthorn
