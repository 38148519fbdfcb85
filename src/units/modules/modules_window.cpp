#include "modules/modules_window.h"

#include <charconv>
#include <stdexcept>

#include "common/show_info.h"
#include "platform/failures.h"
#include "site/module_export.h"

namespace lanthorn {

namespace {

constexpr char kWidthKey[] = "Width";
constexpr char kHeightKey[] = "Height";
constexpr char kColumnWidthsKey[] = "ColumnWidths";
constexpr char kFilterCaption[] = "Filter:";
constexpr char kSortCaption[] = "Sort by:";
constexpr char kDescendingCaption[] = "Descending";
// Smaller than this the table shows no row; a stored value below it was not the user's.
constexpr int kMinimumSide = 120;
constexpr int kLargestSide = 16384;

std::optional<int> ParseNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

std::optional<int> ParseSide(const std::string& text) {
  const std::optional<int> side = ParseNumber(text);
  if (!side || *side < kMinimumSide || *side > kLargestSide) return std::nullopt;
  return side;
}

}  // namespace

std::string ColumnWidthsText(const std::array<int, kModuleColumnCount>& widths) {
  std::string text;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(widths[i]);
  }
  return text;
}

std::optional<std::array<int, kModuleColumnCount>> ParseColumnWidths(const std::string& text) {
  std::array<int, kModuleColumnCount> widths{};
  std::size_t start = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const std::size_t comma = text.find(',', start);
    const bool last = i + 1 == widths.size();
    if (last != (comma == std::string::npos)) return std::nullopt;
    const std::optional<int> width =
        ParseNumber(text.substr(start, last ? std::string::npos : comma - start));
    if (!width || *width < 0 || *width > kLargestSide) return std::nullopt;
    widths[i] = *width;
    start = comma + 1;
  }
  return widths;
}

ModulesWindow::ModulesWindow(BoardState& state, WindowPlatform& platform, ConfigChannel& channel)
    : batches(state, table, platform, channel),
      state_(state),
      settings_(platform.settings),
      interfaces_(platform.interfaces),
      dialogs_(platform.dialogs),
      files_(platform.files),
      diagnostics_(platform.diagnostics) {
  frmModules.SetCaption(kModulesTitle);
  frmModules.SetVisible(false);
  lblFilter.SetCaption(kFilterCaption);
  lblSort.SetCaption(kSortCaption);
  for (std::size_t c = 0; c < kModuleColumnCount; ++c) {
    cboSort.AddItem(kModuleColumnTitles[c], static_cast<long>(c));
  }
  chkDescending.SetCaption(kDescendingCaption);
  ShowCounts();
  cmdExport.SetCaption(kExportCaption);
  cmdExport.clicked.connect([this] { Export(); });

  txtFilter.text_changed.connect([this] { table.SetFilter(txtFilter.text()); });
  cboSort.clicked.connect([this] { ApplySort(); });
  chkDescending.clicked.connect([this] { ApplySort(); });
  table.changed.connect([this] { ShowCounts(); });
  state_.search_losses_changed.connect([this] { ShowCounts(); });
  state_.board_changed.connect([this](const std::string& key) { PutBoard(key); });
  state_.boards_removed.connect([this] { Restart(); });
}

void ModulesWindow::ShowCounts() {
  std::string text = CountText(table.Counts());
  const BoardState::SearchLosses& losses = state_.search_losses;
  if (losses.lost > 0) {
    text += "; answers lost: " + std::to_string(losses.lost) +
            ", modules found by asking again: " + std::to_string(losses.recovered);
  }
  lblCounts.SetCaption(text);
}

void ModulesWindow::Show() {
  if (!layout_loaded_) {
    layout_ = StoredLayout();
    layout_loaded_ = true;
  }
  if (frmModules.visible()) {
    frmModules.SetFocus();
    return;
  }
  frmModules.SetVisible(true);
}

void ModulesWindow::Close() { frmModules.SetVisible(false); }

void ModulesWindow::RequestClose() {
  if (batches.busy()) {
    MessageBoxRequest request;
    request.text = kCloseWhileBusy;
    request.title = kModulesTitle;
    request.buttons = MessageButtons::kYesNo;
    request.icon = MessageIcon::kQuestion;
    if (dialogs_.MessageBox(request) != MessageAnswer::kYes) return;
    batches.Cancel();
  }
  Close();
}

void ModulesWindow::SetLayout(const ModulesLayout& layout) {
  layout_loaded_ = true;
  if (layout == layout_) return;
  layout_ = layout;
  try {
    settings_.SaveSetting(kModulesSettingsApplication, kModulesSettingsSection, kWidthKey,
                          std::to_string(layout_.width));
    settings_.SaveSetting(kModulesSettingsApplication, kModulesSettingsSection, kHeightKey,
                          std::to_string(layout_.height));
    settings_.SaveSetting(kModulesSettingsApplication, kModulesSettingsSection, kColumnWidthsKey,
                          ColumnWidthsText(layout_.column_widths));
  } catch (const std::exception& failure) {
    // A store that cannot be written costs the next run its layout, nothing more.
    ReportUnexpected<SettingsError>(diagnostics_, "SetLayout", failure);
  }
}

ModulesLayout ModulesWindow::StoredLayout() {
  ModulesLayout layout;
  try {
    const auto get = [this](const char* key) {
      return settings_.GetSetting(kModulesSettingsApplication, kModulesSettingsSection, key);
    };
    layout.width = ParseSide(get(kWidthKey)).value_or(kModulesDefaultWidth);
    layout.height = ParseSide(get(kHeightKey)).value_or(kModulesDefaultHeight);
    if (const auto widths = ParseColumnWidths(get(kColumnWidthsKey))) {
      layout.column_widths = *widths;
    }
  } catch (const std::exception& failure) {
    // An unreadable store opens the window as it is by default.
    ReportUnexpected<SettingsError>(diagnostics_, "StoredLayout", failure);
  }
  return layout;
}

void ModulesWindow::Export() {
  const std::optional<std::string> path =
      dialogs_.SaveFile({kExportDialogTitle, kExportFilter, std::string()});
  if (!path) return;
  try {
    WriteExport(files_, *path, table.Shown());
  } catch (const ExportError& error) {
    ShowPlainMessage(dialogs_, error.what());
  }
}

void ModulesWindow::HeadingClicked(int column) {
  if (column < 0 || column >= static_cast<int>(kModuleColumnCount)) return;
  if (cboSort.ListIndex() == column) {
    chkDescending.SetValue(chkDescending.value() == 1 ? 0 : 1);
    return;
  }
  // Each column sorts ascending first, whichever way the last one went.
  chkDescending.SetValue(0);
  cboSort.SetListIndex(column);
}

void ModulesWindow::ApplySort() {
  const int column = cboSort.ListIndex();
  if (column < 0) return;
  table.SortBy(static_cast<ModuleColumn>(column), chkDescending.value() != 1);
}

void ModulesWindow::PutBoard(const std::string& key) {
  const auto entry = state_.BoardTable.find(key);
  if (entry == state_.BoardTable.end()) return;
  BoardConfig record;
  try {
    record = BoardConfig::Decode(entry->second);
  } catch (const std::exception& failure) {
    // The board list left out what cannot be read; so does the table.
    ReportUnexpected<std::invalid_argument>(diagnostics_, "PutBoard", failure);
    return;
  }
  const auto heard = state_.board_interfaces.find(key);
  table.Put(record, heard == state_.board_interfaces.end() ? std::string() : heard->second.name);
}

void ModulesWindow::Restart() {
  table.SetInterfaces(interfaces_.list());
  table.Clear(batches.Unfinished());
}

}  // namespace lanthorn
