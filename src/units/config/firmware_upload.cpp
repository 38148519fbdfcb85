#include "config/firmware_upload.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>
#include <string_view>

#include "common/show_info.h"
#include "platform/failures.h"
#include "protocol/address_text.h"

namespace lanthorn {

namespace {

constexpr char kInvalidIp[] = "Invalid IP Address.";

// Four dot-separated whole numbers of 0..255, leading zeros allowed.
bool ValidModuleAddress(std::string_view text) {
  const std::vector<std::string_view> parts = AddressParts(text);
  return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](std::string_view part) {
           unsigned long value = 0;
           const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
           return !part.empty() && error == std::errc() && end == part.data() + part.size() &&
                  value <= 255;
         });
}

}  // namespace

FirmwareUpload::FirmwareUpload(WindowPlatform& platform, BoardState& state, SettingsFields& fields,
                               ConfigChannel& channel, StatusWindowHost& host, Files& files)
    : platform_(platform),
      state_(state),
      fields_(fields),
      channel_(channel),
      host_(host),
      files_(files),
      direct_wait_(platform.event_loop.CreateTimer()) {
  direct_wait_->SetTickHandler([this] { direct_wait_->SetEnabled(false); });
}

void FirmwareUpload::UploadFirmware() {
  if (state_.BoardSelected == kFalse) return;
  if (!ValidModuleAddress(fields_.txtIP.text())) {
    ShowInfo(platform_.dialogs, kInvalidIp);
    fields_.txtIP.SetFocus();
    return;
  }
  OpenLog.title = kOpenLogTitle;
  OpenLog.filter = kOpenLogFilter;
  if (!ChooseFile()) return;

  // From here on a failing step is passed over and the next one runs.
  const std::int32_t previous_state = state_.OperationState;
  state_.BeginUpload();
  direct_ready_ = false;
  try {
    send_ = std::make_unique<FirmwareSend>(channel_, state_.SelectedBoard);
  } catch (const ModuleBusy& busy) {
    // Another front-end of this program is writing to the module.
    state_.AbandonUpload(previous_state);
    ShowInfo(platform_.dialogs, busy.what());
    return;
  }
  if (fields_.chkDirect.value() != 1) {
    try {
      send_->Announce(BoardRoute{state_.InterfaceIndexOf(state_.SelectedBoardKey)});
    } catch (const std::exception& failure) {
      ReportUnexpected<SocketError>(platform_.diagnostics, "UploadFirmware", failure);
    }
    state_.UploadHost = fields_.txtIP.text();
    platform_.event_loop.pause(kAnnouncePauseMs);
  } else {
    if (!WaitForDirectGoAhead()) {
      send_.reset();
      state_.AbandonUpload(previous_state);
      ShowInfo(platform_.dialogs, kDirectNotReady);
      return;
    }
    state_.UploadHost = fields_.txtDirectIP.text();
    platform_.event_loop.pause(kDirectPauseMs);
  }
  try {
    host_.ShowMsgWindow();
  } catch (const std::exception& failure) {
    ReportUnexpected<SocketError, FileError, ControlError>(platform_.diagnostics, "UploadFirmware",
                                                           failure);
  }
  send_.reset();
}

bool FirmwareUpload::ChooseFile() {
  try {
    while (true) {
      OpenLog.initial_file_name.clear();
      const std::optional<std::string> chosen = platform_.dialogs.OpenFile(OpenLog);
      if (!chosen) return false;
      FirmwarePath = *chosen;
      const std::optional<std::uint64_t> size = files_.Probe(FirmwarePath);
      if (!size) {
        ShowInfo(platform_.dialogs, kNoExisting + FirmwarePath);
      } else if (*size == 0) {
        // Nothing to announce: the module would take an empty image as complete.
        ShowInfo(platform_.dialogs, kEmptyFile + FirmwarePath);
      } else {
        return true;
      }
    }
  } catch (const std::exception& error) {
    ShowInfo(platform_.dialogs, error.what());
    return false;
  }
}

bool FirmwareUpload::WaitForDirectGoAhead() {
  direct_wait_->SetInterval(kDirectGoAheadWaitMs);
  direct_wait_->SetEnabled(true);
  while (!direct_ready_ && direct_wait_->enabled()) platform_.event_loop.WaitForEvents();
  direct_wait_->SetEnabled(false);
  return direct_ready_;
}

}  // namespace lanthorn
