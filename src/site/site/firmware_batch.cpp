#include "site/firmware_batch.h"

#include <algorithm>
#include <utility>

#include "engine/firmware_send.h"

namespace lanthorn {

FirmwareBatch::FirmwareBatch(ConfigChannel& channel, SocketFactory& sockets, EventLoop& loop,
                             FirmwareBatchListener& listener)
    : listener_(listener),
      runner_(channel, sockets, loop, *this),
      queue_(
          loop, [this] { return runner_.running() < limit_; },
          [this](const std::string& mac) {
            FirmwareBatchRow* row = Row(mac);
            return row != nullptr && Launch(*row);
          },
          [this] { ReportIfOver(); }) {}

FirmwareBatch::~FirmwareBatch() = default;

void FirmwareBatch::SetLimit(int uploads_at_once) {
  limit_ = static_cast<std::size_t>(std::max(1, uploads_at_once));
  queue_.Pump();
}

void FirmwareBatch::Start(const std::vector<FirmwareTarget>& targets, const FileOpener& open) {
  for (const FirmwareTarget& target : targets) {
    const std::string mac = MacKeyText(target.record.Mac);
    FirmwareBatchRow* row = Row(mac);
    if (row != nullptr &&
        (row->state == BatchRowState::kWaiting || row->state == BatchRowState::kRunning)) {
      continue;
    }
    if (row == nullptr) {
      rows_.push_back({});
      row = &rows_.back();
    }
    *row = FirmwareBatchRow{};
    row->target = target;
    files_[mac] = open;
    queue_.Push(mac);
    over_reported_ = false;
    listener_.OnUploadRowChanged(mac);
  }
  queue_.Pump();
}

void FirmwareBatch::Retry(const std::string& mac) {
  FirmwareBatchRow* row = Row(mac);
  if (row == nullptr ||
      (row->state != BatchRowState::kFailed && row->state != BatchRowState::kCancelled)) {
    return;
  }
  const FirmwareTarget target = row->target;
  *row = FirmwareBatchRow{};
  row->target = target;
  queue_.Push(mac);
  over_reported_ = false;
  listener_.OnUploadRowChanged(mac);
  queue_.Pump();
}

void FirmwareBatch::Cancel() {
  for (const std::string& mac : queue_.TakeWaiting()) {
    if (FirmwareBatchRow* row = Row(mac)) End(*row, BatchRowState::kCancelled, kBatchCancelled);
  }
  runner_.CancelAll();  // each reports kCancelled
  ReportIfOver();
}

bool FirmwareBatch::busy() const { return !queue_.empty() || runner_.running() > 0; }

const FirmwareBatchRow* FirmwareBatch::Find(const std::string& mac) const {
  const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const FirmwareBatchRow& r) {
    return MacKeyText(r.target.record.Mac) == mac;
  });
  return row == rows_.end() ? nullptr : &*row;
}

FirmwareBatchRow* FirmwareBatch::Row(const std::string& mac) {
  return const_cast<FirmwareBatchRow*>(std::as_const(*this).Find(mac));
}

std::string FirmwareBatch::StatusText(const FirmwareBatchRow& row) {
  switch (row.state) {
    case BatchRowState::kWaiting:
      return "Waiting";
    case BatchRowState::kRunning:
      return UploadProgressText(row.sent, row.length);
    case BatchRowState::kSucceeded:
    case BatchRowState::kFailed:
    case BatchRowState::kCancelled:
      return row.result;
  }
  return {};
}

bool FirmwareBatch::Launch(FirmwareBatchRow& row) {
  const std::string mac = MacKeyText(row.target.record.Mac);
  std::unique_ptr<FileReader> file;
  try {
    file = files_.at(mac)();
    row.state = BatchRowState::kRunning;
    row.length = file->size();
    runner_.Start(row.target, std::move(file));
  } catch (const std::exception& error) {
    // Its file cannot be read, or the main window is saving to or uploading to it.
    End(row, BatchRowState::kFailed, std::string(kFailToUpload) + " (" + error.what() + ")");
    return false;
  }
  listener_.OnUploadRowChanged(mac);
  return true;
}

void FirmwareBatch::OnFirmwareProgress(const MacBytes& mac, std::uint64_t sent,
                                       std::uint64_t length) {
  FirmwareBatchRow* row = Row(MacKeyText(mac));
  if (row == nullptr) return;
  row->sent = sent;
  row->length = length;
  listener_.OnUploadRowChanged(MacKeyText(mac));
}

void FirmwareBatch::OnFirmwareResult(const MacBytes& mac, FirmwareOutcome outcome,
                                     const std::string& detail) {
  FirmwareBatchRow* row = Row(MacKeyText(mac));
  if (row == nullptr) return;
  switch (outcome) {
    case FirmwareOutcome::kDelivered:
      End(*row, BatchRowState::kSucceeded, kCompleteUploading);
      break;
    case FirmwareOutcome::kFailed:
      End(*row, BatchRowState::kFailed, std::string(kFailToUpload) + " (" + detail + ")");
      break;
    case FirmwareOutcome::kCancelled:
      End(*row, BatchRowState::kCancelled, kBatchCancelled);
      break;
  }
  queue_.Pump();
}

void FirmwareBatch::End(FirmwareBatchRow& row, BatchRowState state, const std::string& result) {
  row.state = state;
  row.result = result;
  listener_.OnUploadRowChanged(MacKeyText(row.target.record.Mac));
}

void FirmwareBatch::ReportIfOver() {
  if (queue_.pumping() || busy() || over_reported_) return;
  over_reported_ = true;
  listener_.OnUploadBatchOver();
}

}  // namespace lanthorn
