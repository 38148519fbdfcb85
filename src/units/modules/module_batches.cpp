#include "modules/module_batches.h"

#include <algorithm>
#include <charconv>

#include "common/show_info.h"
#include "config/firmware_upload.h"
#include "config/status_window.h"
#include "engine/firmware_send.h"
#include "modules/modules_window.h"
#include "platform/failures.h"

namespace lanthorn {

namespace {

constexpr char kUploadTitle[] = "Upload Firmware";
constexpr char kAssignTitle[] = "Assign Addresses";
constexpr char kCopyTitle[] = "Copy Settings";
constexpr char kWaitingText[] = "Waiting";
constexpr char kSavingText[] = "Saving";
constexpr char kNothingSent[] = "Nothing was sent.";
constexpr char kAssignText[] =
    "The selected modules get addresses from the first one on, in the table's order. "
    "Leave the subnet mask or the gateway empty and each module keeps its own.";
constexpr char kCopyNeedsSource[] =
    "Select the module to copy from (it becomes the current row when clicked) and the "
    "modules to copy its settings to.";

std::string Modules(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " module" : " modules");
}

std::string RefusalLines(const std::vector<Refusal>& refused) {
  std::string text;
  for (const Refusal& r : refused) text += "\n  " + r.mac + ": " + r.reason;
  return text;
}

std::string ChangeLines(const std::vector<PlannedModule>& plan) {
  std::string text;
  for (const PlannedModule& module : plan) {
    std::string changes;
    for (const std::string& change : module.changes) {
      changes += (changes.empty() ? "" : ", ") + change;
    }
    text += "\n  " + module.mac + ": " + (changes.empty() ? "no change" : changes);
  }
  return text;
}

}  // namespace

std::uint64_t BatchUploadMs(std::uint64_t bytes, std::size_t modules, std::size_t at_once) {
  if (modules == 0 || at_once == 0) return 0;
  const std::uint64_t chunks = (bytes + kFirmwareChunkSize - 1) / kFirmwareChunkSize;
  const std::uint64_t one = kAnnouncePauseMs + kPrefixPauseMs + chunks * kChunkPauseMs;
  const std::uint64_t waves = (modules + at_once - 1) / at_once;
  // A wave's starts are spaced; the next wave's follow its places as they come free.
  return waves * one + (std::min(modules, at_once) - 1) * std::uint64_t{kBatchSpacingMs};
}

std::string DurationText(std::uint64_t ms) {
  const std::uint64_t seconds = (ms + 999) / 1000;
  const std::uint64_t ss = seconds % 60;
  return std::to_string(seconds / 60) + ":" + (ss < 10 ? "0" : "") + std::to_string(ss);
}

ModuleBatches::ModuleBatches(BoardState& state, ModuleTable& table, WindowPlatform& platform,
                             ConfigChannel& channel)
    : state_(state),
      table_(table),
      platform_(platform),
      firmware_(channel, platform.sockets, platform.event_loop, *this),
      settings_(channel, platform.event_loop, *this, kSaveResultInterval) {
  cmdUpload.SetCaption(kUploadManyCaption);
  cmdAssign.SetCaption(kAssignAddressesCaption);
  cmdCopy.SetCaption(kCopySettingsCaption);
  cmdRetry.SetCaption(kRetryCaption);
  cmdCancel.SetCaption(kCancelBatchCaption);
  cmdUpload.clicked.connect([this] { UploadFirmware(); });
  cmdAssign.clicked.connect([this] { AssignAddresses(); });
  cmdCopy.clicked.connect([this] { CopySettings(); });
  cmdRetry.clicked.connect([this] { Retry(); });
  cmdCancel.clicked.connect([this] { Cancel(); });
  table_.changed.connect([this] { UpdateButtons(); });
  UpdateButtons();
}

void ModuleBatches::SetSelection(std::vector<std::string> macs, std::string current) {
  selection_ = std::move(macs);
  current_ = std::move(current);
  UpdateButtons();
}

std::vector<const ModuleRow*> ModuleBatches::Selected() const {
  std::vector<const ModuleRow*> selected;
  for (const ModuleRow* row : table_.Shown()) {
    if (std::find(selection_.begin(), selection_.end(), row->mac) != selection_.end()) {
      selected.push_back(row);
    }
  }
  return selected;
}

void ModuleBatches::UpdateButtons() {
  const std::vector<const ModuleRow*> selected = Selected();
  cmdUpload.SetEnabled(!selected.empty());
  cmdAssign.SetEnabled(!selected.empty());
  cmdCopy.SetEnabled(selected.size() >= 2);
  cmdRetry.SetEnabled(std::any_of(selected.begin(), selected.end(),
                                  [this](const ModuleRow* row) { return CanRetry(row->mac); }));
  cmdCancel.SetEnabled(busy());
}

bool ModuleBatches::Confirm(const std::string& title, const std::string& text) {
  MessageBoxRequest request;
  request.title = title;
  request.text = text;
  request.buttons = MessageButtons::kYesNo;
  request.icon = MessageIcon::kQuestion;
  return platform_.dialogs.MessageBox(request) == MessageAnswer::kYes;
}

void ModuleBatches::Tell(const std::string& title, const std::string& text) {
  MessageBoxRequest request;
  request.title = title;
  request.text = text;
  request.icon = MessageIcon::kWarning;
  platform_.dialogs.MessageBox(request);
}

std::optional<BoardRoute> ModuleBatches::RouteOf(const std::string& mac) const {
  const int index = state_.InterfaceIndexOf(mac);
  if (index == 0) return std::nullopt;
  return BoardRoute{index};
}

int ModuleBatches::UploadsAtOnce() {
  try {
    const std::string text = platform_.settings.GetSetting(
        kModulesSettingsApplication, kModulesSettingsSection, kUploadsAtOnceKey);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && error == std::errc() && end == text.data() + text.size() && value >= 1 &&
        value <= kMostUploadsAtOnce) {
      return value;
    }
  } catch (const std::exception& failure) {
    // An unreadable store runs the batch at the default.
    ReportUnexpected<SettingsError>(platform_.diagnostics, "UploadsAtOnce", failure);
  }
  return kDefaultUploadsAtOnce;
}

std::optional<std::pair<std::string, std::uint64_t>> ModuleBatches::ChooseFirmware() {
  // The main window's upload dialog, and its answers to a name that is no file.
  FileOpenRequest request{kOpenLogTitle, kOpenLogFilter, std::string()};
  try {
    while (true) {
      const std::optional<std::string> chosen = platform_.dialogs.OpenFile(request);
      if (!chosen) return std::nullopt;
      const std::optional<std::uint64_t> size = platform_.files.Probe(*chosen);
      if (!size) {
        ShowInfo(platform_.dialogs, kNoExisting + *chosen);
      } else if (*size == 0) {
        ShowInfo(platform_.dialogs, kEmptyFile + *chosen);
      } else {
        return std::pair{*chosen, *size};
      }
    }
  } catch (const std::exception& error) {
    ShowInfo(platform_.dialogs, error.what());
    return std::nullopt;
  }
}

void ModuleBatches::UploadFirmware() {
  const std::vector<const ModuleRow*> selected = Selected();
  if (selected.empty()) return;
  const UploadSelection checked = CheckUpload(selected);
  if (checked.accepted.empty()) {
    Tell(kUploadTitle,
         "No selected module can take the firmware: each shares its address with "
         "another, and a connection would reach whichever answers first." +
             RefusalLines(checked.refused) + "\n" + kNothingSent);
    return;
  }
  const auto file = ChooseFirmware();
  if (!file) return;
  const auto& [path, size] = *file;
  const int limit = UploadsAtOnce();
  std::string text =
      "Send " + path + " (" + std::to_string(size) + " bytes) to " +
      Modules(checked.accepted.size()) + ", " + std::to_string(limit) +
      " at a time.\nIt takes about " +
      DurationText(BatchUploadMs(size, checked.accepted.size(), static_cast<std::size_t>(limit))) +
      ".";
  if (!checked.refused.empty()) {
    text +=
        "\nRefused, each sharing its address with another module:" + RefusalLines(checked.refused);
  }
  text += "\nStart the upload?";
  if (!Confirm(kUploadTitle, text)) return;

  std::vector<FirmwareTarget> targets;
  for (const ModuleRow* row : checked.accepted) {
    targets.push_back({row->record, AddressText(row->record.LocalIp), RouteOf(row->mac)});
    last_[row->mac] = Kind::kFirmware;
  }
  firmware_.SetLimit(limit);
  firmware_.Start(targets, [files = &platform_.files, path = path] { return files->Open(path); });
  UpdateButtons();
}

void ModuleBatches::AssignAddresses() {
  const std::vector<const ModuleRow*> selected = Selected();
  if (selected.empty()) return;
  TextsRequest request;
  request.title = kAssignTitle;
  request.text = kAssignText;
  request.fields = {
      {"txtFirstAddress", "First address", AddressText(selected.front()->record.LocalIp)},
      {"txtSubnetMask", "Subnet mask", ""},
      {"txtGateway", "Gateway", ""}};
  const std::optional<std::vector<std::string>> typed = platform_.dialogs.AskForTexts(request);
  if (!typed || typed->size() != 3) return;
  std::vector<PlannedModule> plan;
  try {
    plan = PlanAddresses(selected, table_.rows(), platform_.interfaces.list(),
                         {(*typed)[0], (*typed)[1], (*typed)[2]});
  } catch (const PlanRefused& refused) {
    Tell(kAssignTitle,
         "The plan is refused: " + std::string(refused.what()) + ".\n" + kNothingSent);
    return;
  }
  std::string text = "Each module gets one write, in this order:" + ChangeLines(plan);
  const auto dhcp_off = std::count_if(plan.begin(), plan.end(), [](const PlannedModule& m) {
    return m.before.DhcpEnabled == 1 && m.after.DhcpEnabled != 1;
  });
  if (dhcp_off > 0) {
    text += "\nDHCP goes off on " + Modules(static_cast<std::size_t>(dhcp_off)) +
            " that had it on, so that each keeps the address it is given.";
  }
  text += "\nSend the settings?";
  if (!Confirm(kAssignTitle, text)) return;
  Write(plan);
}

void ModuleBatches::CopySettings() {
  const std::vector<const ModuleRow*> selected = Selected();
  const auto source = std::find_if(selected.begin(), selected.end(),
                                   [this](const ModuleRow* row) { return row->mac == current_; });
  if (selected.size() < 2 || source == selected.end()) {
    Tell(kCopyTitle, kCopyNeedsSource);
    return;
  }
  CopyPlan plan;
  try {
    plan = PlanCopy(**source, selected);
  } catch (const PlanRefused& refused) {
    Tell(kCopyTitle, "The copy is refused: " + std::string(refused.what()) + ".\n" + kNothingSent);
    return;
  }
  if (plan.modules.empty()) {
    Tell(kCopyTitle, "No selected module can take the settings:" + RefusalLines(plan.refused) +
                         "\n" + kNothingSent);
    return;
  }
  std::string text = "The shared settings of " + current_ + " go to " +
                     Modules(plan.modules.size()) + ", one write each:" + ChangeLines(plan.modules);
  if (!plan.refused.empty()) text += "\nRefused:" + RefusalLines(plan.refused);
  text += "\nSend the settings?";
  if (!Confirm(kCopyTitle, text)) return;
  Write(plan.modules);
}

void ModuleBatches::Write(const std::vector<PlannedModule>& plan) {
  std::vector<SettingsBatch::Target> targets;
  for (const PlannedModule& module : plan) {
    targets.push_back({module.after, RouteOf(module.mac)});
    last_[module.mac] = Kind::kSettings;
  }
  settings_.Start(targets);
  UpdateButtons();
}

bool ModuleBatches::CanRetry(const std::string& mac) const {
  const auto last = last_.find(mac);
  if (last == last_.end()) return false;
  if (last->second == Kind::kFirmware) {
    const FirmwareBatchRow* row = firmware_.Find(mac);
    return row != nullptr &&
           (row->state == BatchRowState::kFailed || row->state == BatchRowState::kCancelled);
  }
  const SettingsBatchRow* row = settings_.Find(mac);
  return row != nullptr &&
         (row->state == BatchRowState::kFailed || row->state == BatchRowState::kCancelled);
}

void ModuleBatches::Retry() {
  for (const ModuleRow* row : Selected()) {
    if (!CanRetry(row->mac)) continue;
    if (last_.at(row->mac) == Kind::kFirmware) {
      firmware_.Retry(row->mac);
    } else {
      settings_.Retry(row->mac);
    }
  }
  UpdateButtons();
}

void ModuleBatches::Cancel() {
  firmware_.Cancel();
  settings_.Cancel();
  UpdateButtons();
}

bool ModuleBatches::busy() const { return firmware_.busy() || settings_.busy(); }

std::vector<std::string> ModuleBatches::Unfinished() const {
  std::vector<std::string> macs;
  for (const auto& [mac, kind] : last_) {
    const FirmwareBatchRow* upload = kind == Kind::kFirmware ? firmware_.Find(mac) : nullptr;
    const SettingsBatchRow* write = kind == Kind::kSettings ? settings_.Find(mac) : nullptr;
    const BatchRowState state = upload != nullptr  ? upload->state
                                : write != nullptr ? write->state
                                                   : BatchRowState::kSucceeded;
    if (state == BatchRowState::kWaiting || state == BatchRowState::kRunning) macs.push_back(mac);
  }
  return macs;
}

std::string ModuleBatches::StatusText(const std::string& mac) const {
  const auto last = last_.find(mac);
  if (last == last_.end()) return std::string();
  if (last->second == Kind::kFirmware) {
    const FirmwareBatchRow* row = firmware_.Find(mac);
    return row == nullptr ? std::string() : FirmwareBatch::StatusText(*row);
  }
  const SettingsBatchRow* row = settings_.Find(mac);
  if (row == nullptr) return std::string();
  switch (row->state) {
    case BatchRowState::kWaiting:
      return kWaitingText;
    case BatchRowState::kRunning:
      return kSavingText;
    default:
      return row->result;
  }
}

void ModuleBatches::OnUploadRowChanged(const std::string& mac) {
  row_changed.notify(mac);
  UpdateButtons();
}

void ModuleBatches::OnUploadBatchOver() { UpdateButtons(); }

void ModuleBatches::OnSettingsRowChanged(const std::string& mac) {
  row_changed.notify(mac);
  UpdateButtons();
}

void ModuleBatches::OnSettingsConfirmed(const BoardConfig& written, const ConfigArrival&) {
  const std::string key = MacKeyText(written.Mac);
  // As a save's confirmation does: the board keeps the record that was sent.
  const auto entry = state_.BoardTable.find(key);
  if (entry != state_.BoardTable.end()) {
    const std::array<std::uint8_t, kRecordSize> sent = written.Encode();
    entry->second.assign(sent.begin(), sent.end());
    state_.board_changed.notify(key);
    state_.board_rewritten.notify(key);
  } else if (const ModuleRow* row = table_.Find(key)) {
    // A new search has begun since; the row stayed for this write.
    table_.Put(written, row->network);
  }
}

void ModuleBatches::OnSettingsBatchOver() { UpdateButtons(); }

}  // namespace lanthorn
