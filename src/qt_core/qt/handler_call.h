#pragma once

#include <QtGlobal>
#include <exception>
#include <string>
#include <utility>

namespace lanthorn {

// Runs one of the logic's event handlers from a Qt slot. The logic traps its own failures;
// anything that still escapes stops here, because unwinding through Qt's event loop is not
// supported. The handler is taken by value so that it may replace itself while it runs.
template <typename Handler, typename... Args>
void CallHandler(const std::string& source, const char* event, Handler handler, Args&&... args) {
  if (!handler) return;
  try {
    handler(std::forward<Args>(args)...);
  } catch (const std::exception& failure) {
    qWarning("%s: %s handler failed: %s", source.c_str(), event, failure.what());
  } catch (...) {
    qWarning("%s: %s handler failed", source.c_str(), event);
  }
}

}  // namespace lanthorn
