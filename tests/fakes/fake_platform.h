#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "fake_diagnostics.h"
#include "fake_event_loop.h"
#include "fake_files.h"
#include "fake_network_interfaces.h"
#include "fake_serial_port.h"
#include "fake_shell.h"
#include "fake_socket.h"
#include "platform/window_platform.h"

namespace lanthorn::testing {

class FakeSettingsStore : public SettingsStore {
 public:
  std::string GetSetting(const std::string& application, const std::string& section,
                         const std::string& key) override {
    auto it = values_.find({application, section, key});
    return it == values_.end() ? std::string() : it->second;
  }
  void SaveSetting(const std::string& application, const std::string& section,
                   const std::string& key, const std::string& value) override {
    if (before_save) before_save();
    if (save_failure) throw SettingsError(*save_failure);
    values_[{application, section, key}] = value;
    ++saves;
  }
  int saves = 0;
  // Every save fails with this reason, as a store that cannot be written does.
  std::optional<std::string> save_failure;
  // Runs first in every save; a test makes saves fail in other ways by throwing from it.
  std::function<void()> before_save;

 private:
  std::map<std::tuple<std::string, std::string, std::string>, std::string> values_;
};

// Records every message box and answers from a script (OK when the script is empty).
// `onMessage` runs while the box is "open", as the user would act before closing it.
class FakeDialogs : public Dialogs {
 public:
  MessageAnswer MessageBox(const MessageBoxRequest& request) override {
    messages.push_back(request);
    if (on_message) on_message(request);
    if (answers.empty()) return MessageAnswer::kOk;
    MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<std::string> OpenFile(const FileOpenRequest& request) override {
    file_requests.push_back(request);
    if (!chosen_files.empty()) {
      std::optional<std::string> chosen = chosen_files.front();
      chosen_files.pop_front();
      return chosen;
    }
    return chosen_file;
  }
  std::optional<std::string> SaveFile(const FileSaveRequest& request) override {
    save_requests.push_back(request);
    return chosen_save_file;
  }
  std::optional<std::vector<std::string>> AskForTexts(const TextsRequest& request) override {
    text_requests.push_back(request);
    if (typed_texts.empty()) return std::nullopt;
    std::optional<std::vector<std::string>> typed = typed_texts.front();
    typed_texts.pop_front();
    return typed;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const auto& message : messages) result.push_back(message.text);
    return result;
  }

  std::vector<MessageBoxRequest> messages;
  std::deque<MessageAnswer> answers;
  std::function<void(const MessageBoxRequest&)> on_message;
  std::vector<FileOpenRequest> file_requests;
  // Answers of the coming file dialogs in turn (nothing = cancel); then chosenFile.
  std::deque<std::optional<std::string>> chosen_files;
  std::optional<std::string> chosen_file;
  std::vector<FileSaveRequest> save_requests;
  std::optional<std::string> chosen_save_file;  // nothing: the user cancels
  std::vector<TextsRequest> text_requests;
  // What the user types into the coming forms in turn; nothing, or none left: cancel.
  std::deque<std::optional<std::vector<std::string>>> typed_texts;
};

class FakeMousePointer : public MousePointer {
 public:
  void SetShape(PointerShape shape) override { this->shape = shape; }
  PointerShape shape = PointerShape::kDefault;
};

// All fakes together, ready to hand to the logic as its platform.
struct FakePlatform {
  FakeEventLoop loop;
  FakeSocketFactory sockets;
  FakeSettingsStore settings;
  FakeDialogs dialogs;
  FakeMousePointer mouse_pointer;
  FakeShell shell;
  FakeSerialPortFactory serial_ports;
  // The PC of most tests: one network, the private test LAN.
  FakeNetworkInterfaces interfaces{{Lan("lan0", 2, "10.77.0.1/24")}};
  FakeFiles files;
  RecordingDiagnostics diagnostics;
  WindowPlatform platform{
      {loop, sockets, settings, shell, serial_ports, interfaces, files, diagnostics},
      dialogs,
      mouse_pointer};
};

}  // namespace lanthorn::testing
