#pragma once

#include <QString>
#include <optional>
#include <string>

#include "platform/dialogs.h"

namespace lanthorn {

// A file filter in Qt's form. Pairs of description and patterns separated by "|", as in
// "Bin File (*.bin)|*.bin|All File (*.*)|*.*", become "Bin File (*.bin);;All File (*.*)";
// a filter without "|" is taken to be in Qt's form already.
QString QtFileFilter(const std::string& filter);

// Message boxes and the file dialogs as modal Qt Widgets dialogs. The file dialog
// gives back whatever name the user typed; whether a file of that name exists is for the
// caller to say.
class QtDialogs : public Dialogs {
 public:
  MessageAnswer MessageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> OpenFile(const FileOpenRequest& request) override;
  std::optional<std::string> SaveFile(const FileSaveRequest& request) override;
  std::optional<std::vector<std::string>> AskForTexts(const TextsRequest& request) override;
};

}  // namespace lanthorn
