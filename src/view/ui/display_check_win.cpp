#include "ui/display_check.h"

namespace lanthorn::ui {

// A Windows desktop session always has a display.
std::string MissingDisplayReason() { return {}; }

}  // namespace lanthorn::ui
