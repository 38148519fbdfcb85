#include "config/firmware_upload.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <string_view>

#include "common/show_info.h"
#include "config/config_messages.h"
#include "config/config_transport.h"

namespace lanthorn {

namespace {

constexpr char kInvalidIp[] = "Invalid IP Address.";
constexpr std::uint64_t kLargestLength = 0xFFFFFFFFu;

// Four dot-separated whole numbers of 0..255.
bool ValidModuleAddress(std::string_view text) {
  int parts = 0;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (part.empty()) return false;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
    }
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc() || value > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts == 4;
}

Bytes LengthPrefix(std::uint64_t length) {
  return {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
          static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
}

std::uint64_t ChunkCount(std::uint64_t bytes) {
  return (bytes + kFirmwareChunkSize - 1) / kFirmwareChunkSize;
}

}  // namespace

std::string UploadProgressText(std::uint64_t sent, std::uint64_t length) {
  if (length == 0) return {};
  const std::uint64_t percent = sent * 100 / length;
  if (sent >= length) return "100%";
  std::uint64_t left_ms = ChunkCount(length - sent) * kChunkPauseMs;
  if (sent == 0) left_ms += kPrefixPauseMs;
  const std::uint64_t seconds = (left_ms + 999) / 1000;
  const std::uint64_t ss = seconds % 60;
  return std::to_string(percent) + "% - " + std::to_string(seconds / 60) + ":" +
         (ss < 10 ? "0" : "") + std::to_string(ss) + " left";
}

FirmwareUpload::FirmwareUpload(Platform& platform, BoardState& state, SettingsFields& fields,
                               ConfigSender& sender, StatusWindowHost& host, FirmwareFiles& files)
    : platform_(platform),
      state_(state),
      fields_(fields),
      sender_(sender),
      host_(host),
      files_(files),
      direct_wait_(platform.eventLoop.createTimer()) {
  direct_wait_->setTickHandler([this] { direct_wait_->setEnabled(false); });
}

void FirmwareUpload::UploadFirmware() {
  if (state_.BoardSelected == kFalse) return;
  if (!ValidModuleAddress(fields_.txtIP.text())) {
    ShowInfo(platform_.dialogs, kInvalidIp);
    fields_.txtIP.setFocus();
    return;
  }
  OpenLog.title = kOpenLogTitle;
  OpenLog.filter = kOpenLogFilter;
  if (!ChooseFile()) return;

  // From here on a failing step is passed over and the next one runs.
  const std::int32_t previous_state = state_.OperationState;
  state_.OperationState = operation_state::kUploading;
  direct_ready_ = false;
  const Bytes firs = BuildFirsMessage(state_.SelectedBoard);
  if (fields_.chkDirect.value() != 1) {
    try {
      sender_.Broadcast(firs);
    } catch (const std::exception&) {
    }
    state_.UploadHost = fields_.txtIP.text();
    platform_.eventLoop.pause(kAnnouncePauseMs);
  } else {
    if (!WaitForDirectGoAhead()) {
      state_.OperationState = previous_state;
      ShowInfo(platform_.dialogs, kDirectNotReady);
      return;
    }
    state_.UploadHost = fields_.txtDirectIP.text();
    platform_.eventLoop.pause(kDirectPauseMs);
  }
  try {
    host_.ShowMsgWindow();
  } catch (const std::exception&) {
  }
}

bool FirmwareUpload::ChooseFile() {
  try {
    while (true) {
      OpenLog.initialFileName.clear();
      const std::optional<std::string> chosen = platform_.dialogs.openFile(OpenLog);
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
  direct_wait_->setInterval(kDirectGoAheadWaitMs);
  direct_wait_->setEnabled(true);
  while (!direct_ready_ && direct_wait_->enabled()) platform_.eventLoop.waitForEvents();
  direct_wait_->setEnabled(false);
  return direct_ready_;
}

void FirmwareUpload::PauseUntil(double due) {
  const double left = due - platform_.eventLoop.nowMs();
  // Rounded up: a chunk may come a little late, never early.
  if (left > 0) platform_.eventLoop.pause(static_cast<int>(std::ceil(left)));
}

void FirmwareUpload::Transfer(frmState& window) {
  Socket& socket = window.winsockUP();
  EventLoop& loop = platform_.eventLoop;
  std::unique_ptr<FirmwareReader> file;
  try {
    file = files_.Open(FirmwarePath);
    const std::uint64_t length = file->size();
    // The prefix cannot describe more, and an empty image is no firmware.
    if (length == 0 || length > kLargestLength) {
      throw FileError("Cannot send a file of " + std::to_string(length) + " bytes");
    }
    window.ProgressFile.setMaximum(static_cast<double>(length));
    window.ProgressFile.setMinimum(0);
    window.ProgressFile.setValue(0);
    window.ProgressFile.setText(UploadProgressText(0, length));

    socket.sendData(LengthPrefix(length));
    // Each pause runs to a due time, so the time the sends and the event handling take
    // does not add up from chunk to chunk.
    double due = loop.nowMs() + kPrefixPauseMs;
    PauseUntil(due);
    if (socket.state() != socket_state::kConnected) {
      throw SocketError(socket_error::kInvalidOperation, "Connection lost before the file");
    }
    due += kChunkPauseMs;
    std::uint64_t sent = 0;
    while (sent != length) {
      const std::size_t chunk =
          static_cast<std::size_t>(std::min<std::uint64_t>(kFirmwareChunkSize, length - sent));
      const Bytes bytes = file->Read(chunk);
      PauseUntil(due);
      // A module that hung up during the pause is heard of only through its Close event;
      // without looking first, the next chunk would go out as if it had been taken.
      loop.processEvents();
      if (socket.state() != socket_state::kConnected) {
        throw SocketError(socket_error::kInvalidOperation, "Connection lost during the file");
      }
      socket.sendData(bytes);
      due = loop.nowMs() + kChunkPauseMs;
      sent += chunk;
      if (sent == length) window.firmwareHandedOver = true;
      loop.processEvents();
      window.ProgressFile.setValue(static_cast<double>(sent));
      window.ProgressFile.setText(UploadProgressText(sent, length));
    }
    file.reset();
    window.sockerr_en = false;
    window.Timer3().setEnabled(true);
  } catch (const std::exception&) {
    file.reset();
    window.ProgressFile.setValue(0);
    window.UploadFailed();
  }
}

}  // namespace lanthorn
