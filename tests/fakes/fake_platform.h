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
  std::string getSetting(const std::string& application, const std::string& section,
                         const std::string& key) override {
    auto it = values_.find({application, section, key});
    return it == values_.end() ? std::string() : it->second;
  }
  void saveSetting(const std::string& application, const std::string& section,
                   const std::string& key, const std::string& value) override {
    if (beforeSave) beforeSave();
    if (saveFailure) throw SettingsError(*saveFailure);
    values_[{application, section, key}] = value;
    ++saves;
  }
  int saves = 0;
  // Every save fails with this reason, as a store that cannot be written does.
  std::optional<std::string> saveFailure;
  // Runs first in every save; a test makes saves fail in other ways by throwing from it.
  std::function<void()> beforeSave;

 private:
  std::map<std::tuple<std::string, std::string, std::string>, std::string> values_;
};

// Records every message box and answers from a script (OK when the script is empty).
// `onMessage` runs while the box is "open", as the user would act before closing it.
class FakeDialogs : public Dialogs {
 public:
  MessageAnswer messageBox(const MessageBoxRequest& request) override {
    messages.push_back(request);
    if (onMessage) onMessage(request);
    if (answers.empty()) return MessageAnswer::Ok;
    MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<std::string> openFile(const FileOpenRequest& request) override {
    fileRequests.push_back(request);
    if (!chosenFiles.empty()) {
      std::optional<std::string> chosen = chosenFiles.front();
      chosenFiles.pop_front();
      return chosen;
    }
    return chosenFile;
  }
  std::optional<std::string> saveFile(const FileSaveRequest& request) override {
    saveRequests.push_back(request);
    return chosenSaveFile;
  }
  std::optional<std::vector<std::string>> askForTexts(const TextsRequest& request) override {
    textRequests.push_back(request);
    if (typedTexts.empty()) return std::nullopt;
    std::optional<std::vector<std::string>> typed = typedTexts.front();
    typedTexts.pop_front();
    return typed;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const auto& message : messages) result.push_back(message.text);
    return result;
  }

  std::vector<MessageBoxRequest> messages;
  std::deque<MessageAnswer> answers;
  std::function<void(const MessageBoxRequest&)> onMessage;
  std::vector<FileOpenRequest> fileRequests;
  // Answers of the coming file dialogs in turn (nothing = cancel); then chosenFile.
  std::deque<std::optional<std::string>> chosenFiles;
  std::optional<std::string> chosenFile;
  std::vector<FileSaveRequest> saveRequests;
  std::optional<std::string> chosenSaveFile;  // nothing: the user cancels
  std::vector<TextsRequest> textRequests;
  // What the user types into the coming forms in turn; nothing, or none left: cancel.
  std::deque<std::optional<std::vector<std::string>>> typedTexts;
};

class FakeMousePointer : public MousePointer {
 public:
  void setShape(PointerShape shape) override { this->shape = shape; }
  PointerShape shape = PointerShape::Default;
};

// All fakes together, ready to hand to the logic as its platform.
struct FakePlatform {
  FakeEventLoop loop;
  FakeSocketFactory sockets;
  FakeSettingsStore settings;
  FakeDialogs dialogs;
  FakeMousePointer mousePointer;
  FakeShell shell;
  FakeSerialPortFactory serialPorts;
  // The PC of most tests: one network, the private test LAN.
  FakeNetworkInterfaces interfaces{{Lan("lan0", 2, "10.77.0.1/24")}};
  FakeFiles files;
  RecordingDiagnostics diagnostics;
  WindowPlatform platform{
      {loop, sockets, settings, shell, serialPorts, interfaces, files, diagnostics},
      dialogs,
      mousePointer};
};

}  // namespace lanthorn::testing
