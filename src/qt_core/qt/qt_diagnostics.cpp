#include "qt/qt_diagnostics.h"

#include <cstdio>

namespace lanthorn {

Q_LOGGING_CATEGORY(lanthornCategory, "lanthorn", QtWarningMsg)

const QLoggingCategory& DiagnosticsCategory() { return lanthornCategory(); }

void QtDiagnostics::warning(const std::string& text) {
  if (DiagnosticsCategory().isWarningEnabled()) write("warning", text);
}

void QtDiagnostics::detail(const std::string& text) {
  if (DiagnosticsCategory().isDebugEnabled()) write("detail", text);
}

void QtDiagnostics::write(const char* level, const std::string& text) {
  std::lock_guard lock(mutex_);
  std::fprintf(stderr, "lanthorn: %s: %s\n", level, text.c_str());
  std::fflush(stderr);
}

}  // namespace lanthorn
