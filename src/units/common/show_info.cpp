#include "common/show_info.h"

namespace lanthorn {

void ShowInfo(Dialogs& dialogs, const std::string& text) {
  dialogs.MessageBox({.text = text,
                      .title = kInfoTitle,
                      .buttons = MessageButtons::kOk,
                      .icon = MessageIcon::kInformation,
                      .foreground = true});
}

void ShowPlainMessage(Dialogs& dialogs, const std::string& text, MessageIcon icon) {
  dialogs.MessageBox({.text = text,
                      .title = kApplicationTitle,
                      .buttons = MessageButtons::kOk,
                      .icon = icon,
                      .foreground = false});
}

}  // namespace lanthorn
