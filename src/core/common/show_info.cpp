#include "common/show_info.h"

namespace lanthorn {

void ShowInfo(Dialogs& dialogs, const std::string& text) {
  dialogs.messageBox({.text = text,
                      .title = kInfoTitle,
                      .buttons = MessageButtons::Ok,
                      .icon = MessageIcon::Information,
                      .foreground = true});
}

void ShowPlainMessage(Dialogs& dialogs, const std::string& text, MessageIcon icon) {
  dialogs.messageBox({.text = text,
                      .title = kApplicationTitle,
                      .buttons = MessageButtons::Ok,
                      .icon = icon,
                      .foreground = false});
}

}  // namespace lanthorn
