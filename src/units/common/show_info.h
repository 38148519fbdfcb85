#pragma once

#include <string>

#include "platform/dialogs.h"

namespace lanthorn {

inline constexpr char kInfoTitle[] = "VORuvo NMC Information";
inline constexpr char kApplicationTitle[] = "Lanthorn Configurator";

// The validation and result message: OK, information icon, brought to the front.
void ShowInfo(Dialogs& dialogs, const std::string& text);

// A plain message box with OK and the application title.
void ShowPlainMessage(Dialogs& dialogs, const std::string& text,
                      MessageIcon icon = MessageIcon::kNone);

}  // namespace lanthorn
