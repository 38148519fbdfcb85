#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lanthorn {

enum class MessageButtons { kOk, kOkCancel, kYesNo };
enum class MessageIcon { kNone, kInformation, kWarning, kCritical, kQuestion };
enum class MessageAnswer { kOk, kCancel, kYes, kNo };

struct MessageBoxRequest {
  std::string text;
  std::string title;
  MessageButtons buttons = MessageButtons::kOk;
  MessageIcon icon = MessageIcon::kNone;
  // Bring the box to the front even when the program is not the active one.
  bool foreground = false;
};

struct FileOpenRequest {
  std::string title;
  // Pairs of description and pattern, as "Binary files (*.bin)".
  std::string filter;
  std::string initial_file_name;
};

struct FileSaveRequest {
  std::string title;
  // As for FileOpenRequest.
  std::string filter;
  std::string initial_file_name;
};

// One text box of a small form: its objectName, the label a person reads by it, and the
// text it opens with.
struct TextField {
  std::string name;
  std::string label;
  std::string value;
};

struct TextsRequest {
  std::string title;
  std::string text;  // shown above the boxes
  std::vector<TextField> fields;
};

// Modal dialogs. Each call returns when the user has closed the dialog.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual MessageAnswer MessageBox(const MessageBoxRequest& request) = 0;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> OpenFile(const FileOpenRequest& request) = 0;
  // The path to write to, or nothing when the user cancelled.
  virtual std::optional<std::string> SaveFile(const FileSaveRequest& request) = 0;
  // The texts of the boxes, one per field in order, or nothing when the user cancelled.
  virtual std::optional<std::vector<std::string>> AskForTexts(const TextsRequest& request) = 0;
};

}  // namespace lanthorn
