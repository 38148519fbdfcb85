#include <cstdlib>

#include "ui/display_check.h"

namespace lanthorn::ui {

std::string MissingDisplayReason() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  // An explicit platform plugin (offscreen, for instance) needs no display.
  if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return {};
  return "lanthorn: no display found; run it in a desktop session (DISPLAY or WAYLAND_DISPLAY "
         "unset)";
}

}  // namespace lanthorn::ui
