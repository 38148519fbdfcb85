#pragma once

#include <QString>
#include <optional>
#include <string>

#include "platform/dialogs.h"

namespace lanthorn {

// A file filter in Qt's form. Pairs of description and patterns separated by "|", as in
// "Bin File (*.bin)|*.bin|All File (*.*)|*.*", become "Bin File (*.bin);;All File (*.*)";
// a filter without "|" is taken to be in Qt's form already.
QString qtFileFilter(const std::string& filter);

// Message boxes and the file dialogs as modal Qt Widgets dialogs. The file dialog
// gives back whatever name the user typed; whether a file of that name exists is for the
// caller to say.
class QtDialogs : public Dialogs {
 public:
  MessageAnswer messageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> openFile(const FileOpenRequest& request) override;
  std::optional<std::string> saveFile(const FileSaveRequest& request) override;
  std::optional<std::vector<std::string>> askForTexts(const TextsRequest& request) override;
};

}  // namespace lanthorn
