#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/diagnostics.h"

namespace lanthorn::testing {

// Keeps every report, so a test can show that a failure was not swallowed unseen.
class RecordingDiagnostics : public Diagnostics {
 public:
  void warning(const std::string& text) override {
    std::lock_guard lock(mutex_);
    warnings.push_back(text);
  }
  void detail(const std::string& text) override {
    std::lock_guard lock(mutex_);
    details.push_back(text);
  }

  std::vector<std::string> warnings;
  std::vector<std::string> details;

 private:
  std::mutex mutex_;
};

}  // namespace lanthorn::testing
