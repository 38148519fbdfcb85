#include "site/settings_batch.h"

#include <algorithm>
#include <utility>

namespace lanthorn {

// Hands one write's end to the batch with the MAC it was for.
class SettingsBatch::WriteResult : public SettingsWriteListener {
 public:
  WriteResult(SettingsBatch& batch, std::string mac) : batch_(batch), mac_(std::move(mac)) {}
  void OnSettingsWriteResult(const SettingsWriteResult& result) override {
    batch_.Finished(mac_, result);
  }

 private:
  SettingsBatch& batch_;
  std::string mac_;
};

struct SettingsBatch::Write {
  Write(SettingsBatch& batch, std::string key)
      : mac(std::move(key)), result(batch, mac), write(batch.channel_, batch.loop_, result) {}
  std::string mac;
  WriteResult result;
  SettingsWrite write;
  // Listens for a SETC after the wait, until the row is sent again or the batch goes.
  std::unique_ptr<ConfigChannel::Waiter> late;
};

SettingsBatch::SettingsBatch(ConfigChannel& channel, EventLoop& loop,
                             SettingsBatchListener& listener, int wait_ms)
    : channel_(channel),
      loop_(loop),
      listener_(listener),
      wait_ms_(wait_ms),
      queue_(
          loop, [] { return true; },
          [this](const std::string& mac) {
            SettingsBatchRow* row = Row(mac);
            return row != nullptr && Send(*row);
          },
          [this] { ReportIfOver(); }) {}

SettingsBatch::~SettingsBatch() = default;

void SettingsBatch::Start(const std::vector<Target>& targets) {
  for (const Target& target : targets) {
    const std::string mac = MacKeyText(target.record.Mac);
    SettingsBatchRow* row = Row(mac);
    if (row != nullptr &&
        (row->state == BatchRowState::kWaiting || row->state == BatchRowState::kRunning)) {
      continue;
    }
    if (row == nullptr) {
      rows_.push_back({});
      row = &rows_.back();
    }
    *row = SettingsBatchRow{};
    row->record = target.record;
    row->route = target.route;
    WriteOf(mac).late.reset();
    queue_.Push(mac);
    over_reported_ = false;
    listener_.OnSettingsRowChanged(mac);
  }
  queue_.Pump();
}

void SettingsBatch::Retry(const std::string& mac) {
  SettingsBatchRow* row = Row(mac);
  if (row == nullptr || row->state == BatchRowState::kWaiting ||
      row->state == BatchRowState::kRunning || row->result == kBatchSaved ||
      row->result == kBatchSavedLate) {
    return;
  }
  WriteOf(mac).late.reset();
  row->state = BatchRowState::kWaiting;
  row->result.clear();
  queue_.Push(mac);
  over_reported_ = false;
  listener_.OnSettingsRowChanged(mac);
  queue_.Pump();
}

void SettingsBatch::Cancel() {
  for (const std::string& mac : queue_.TakeWaiting()) {
    if (SettingsBatchRow* row = Row(mac)) End(*row, BatchRowState::kCancelled, kBatchCancelled);
  }
  for (const auto& write : writes_) write->write.Cancel();  // each reports kCancelled
  ReportIfOver();
}

bool SettingsBatch::busy() const {
  return !queue_.empty() || std::any_of(writes_.begin(), writes_.end(),
                                        [](const auto& w) { return w->write.running(); });
}

const SettingsBatchRow* SettingsBatch::Find(const std::string& mac) const {
  const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const SettingsBatchRow& r) {
    return MacKeyText(r.record.Mac) == mac;
  });
  return row == rows_.end() ? nullptr : &*row;
}

SettingsBatchRow* SettingsBatch::Row(const std::string& mac) {
  return const_cast<SettingsBatchRow*>(std::as_const(*this).Find(mac));
}

SettingsBatch::Write& SettingsBatch::WriteOf(const std::string& mac) {
  const auto found =
      std::find_if(writes_.begin(), writes_.end(), [&](const auto& w) { return w->mac == mac; });
  if (found != writes_.end()) return **found;
  writes_.push_back(std::make_unique<Write>(*this, mac));
  return *writes_.back();
}

bool SettingsBatch::Send(SettingsBatchRow& row) {
  const std::string mac = MacKeyText(row.record.Mac);
  SettingsWriteOptions options;
  options.wait_ms = wait_ms_;
  options.route = row.route;
  try {
    WriteOf(mac).write.Start(row.record, options);
  } catch (const std::exception& error) {
    // The main window has the module, or not one datagram went out.
    End(row, BatchRowState::kFailed, error.what());
    return false;
  }
  row.record = WriteOf(mac).write.record();  // as sent
  row.state = BatchRowState::kRunning;
  listener_.OnSettingsRowChanged(mac);
  return true;
}

void SettingsBatch::Finished(const std::string& mac, const SettingsWriteResult& result) {
  SettingsBatchRow* row = Row(mac);
  if (row == nullptr) return;
  switch (result.outcome) {
    case SettingsWriteResult::Outcome::kConfirmed: {
      const BoardConfig written = row->record;
      End(*row, BatchRowState::kSucceeded, kBatchSaved);
      listener_.OnSettingsConfirmed(written, *result.answer);
      break;
    }
    case SettingsWriteResult::Outcome::kNoAnswer:
      WriteOf(mac).late =
          channel_.Wait(AnswerKind::kSetc, row->record.Mac,
                        [this, mac](const ConfigArrival& answer) { HeardLate(mac, answer); });
      End(*row, BatchRowState::kFailed, kBatchNotConfirmed);
      break;
    case SettingsWriteResult::Outcome::kCancelled:
      End(*row, BatchRowState::kCancelled, kBatchCancelled);
      break;
  }
  ReportIfOver();
}

// `mac` is a copy on purpose: the handler that passes it is the one reset here.
void SettingsBatch::HeardLate(std::string mac,  // NOLINT(performance-unnecessary-value-param)
                              const ConfigArrival& answer) {
  WriteOf(mac).late.reset();
  SettingsBatchRow* row = Row(mac);
  if (row == nullptr) return;
  const BoardConfig written = row->record;
  End(*row, BatchRowState::kSucceeded, kBatchSavedLate);
  listener_.OnSettingsConfirmed(written, answer);
}

void SettingsBatch::End(SettingsBatchRow& row, BatchRowState state, const std::string& result) {
  row.state = state;
  row.result = result;
  listener_.OnSettingsRowChanged(MacKeyText(row.record.Mac));
}

void SettingsBatch::ReportIfOver() {
  if (queue_.pumping() || busy() || over_reported_) return;
  over_reported_ = true;
  listener_.OnSettingsBatchOver();
}

}  // namespace lanthorn
