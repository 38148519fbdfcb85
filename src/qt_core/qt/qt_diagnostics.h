#pragma once

#include <QLoggingCategory>
#include <mutex>

#include "platform/diagnostics.h"

namespace lanthorn {

// The logging category "lanthorn": warnings are on by default, details are switched on with
// QT_LOGGING_RULES="lanthorn.debug=true" (and warnings off with "lanthorn.warning=false").
const QLoggingCategory& DiagnosticsCategory();

// Writes to standard error, one line per report, whatever Qt's own message handler does.
class QtDiagnostics : public Diagnostics {
 public:
  void warning(const std::string& text) override;
  void detail(const std::string& text) override;

 private:
  void write(const char* level, const std::string& text);
  std::mutex mutex_;  // reports come from reader threads too
};

}  // namespace lanthorn
