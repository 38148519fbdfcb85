#pragma once

#include <string>

namespace lanthorn::ui {

// Empty when a window can be shown, else one line saying why not.
std::string MissingDisplayReason();

}  // namespace lanthorn::ui
