#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/status_window.h"
#include "fake_event_loop.h"

namespace lanthorn::testing {

// What a test saw of one status window.
struct StatusWindowRecord {
  std::string result_text;        // lblTxt when "Close" appeared
  std::int64_t result_time = -1;  // virtual time of that moment
  std::int64_t opened_at = -1;
  std::int64_t closed_at = -1;  // when "Close" took it off the screen
  std::int32_t state_at_result = -1;
};

// Shows status windows on the fake loop and plays the user: presses "Close" a set time after
// it appears (never, when closeAfter is negative).
class FakeStatusWindows {
 public:
  explicit FakeStatusWindows(FakeEventLoop& loop) : loop_(loop) {}
  // The state whose value each record notes.
  void watch(const BoardState& state) { state_ = &state; }

  StatusWindowViewFactory factory() {
    return [this](frmState& window) -> std::unique_ptr<StatusWindowView> {
      return std::make_unique<View>(*this, window);
    };
  }

  std::int64_t close_after = 0;
  std::vector<StatusWindowRecord> shown;

 private:
  class View : public StatusWindowView {
   public:
    View(FakeStatusWindows& owner, frmState& window) : owner_(owner), window_(window) {}
    void ShowModal() override {
      StatusWindowRecord record;
      record.opened_at = owner_.loop_.now();
      owner_.shown.push_back(record);
      record_ = owner_.shown.size() - 1;
      window_.cmdOK.changed.connect([this] { OnButtonChanged(); });
      OnButtonChanged();
      while (window_.window.visible()) owner_.loop_.WaitForEvents();
      owner_.shown[record_].closed_at = owner_.loop_.now();
    }

   private:
    void OnButtonChanged() {
      if (!window_.cmdOK.visible() || seen_result_) return;
      seen_result_ = true;
      StatusWindowRecord& record = owner_.shown[record_];
      record.result_text = window_.lblTxt.caption();
      record.result_time = owner_.loop_.now();
      if (owner_.state_ != nullptr) record.state_at_result = owner_.state_->OperationState;
      if (owner_.close_after >= 0) {
        owner_.loop_.ScheduleAfter(owner_.close_after, [this] { window_.cmdOK.click(); });
      }
    }

    FakeStatusWindows& owner_;
    frmState& window_;
    std::size_t record_ = 0;
    bool seen_result_ = false;
  };

  FakeEventLoop& loop_;
  const BoardState* state_ = nullptr;
};

}  // namespace lanthorn::testing
