#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "common/window_services.h"
#include "config/config_transport.h"
#include "config/status_window.h"

namespace lanthorn::testing {

// The services a unit gets from its window, each played by a function the test gives.
class FunctionSender : public ConfigSender {
 public:
  explicit FunctionSender(std::function<void(const Bytes&)> send) : send_(std::move(send)) {}
  void Broadcast(const Bytes& message) override { send_(message); }

 private:
  std::function<void(const Bytes&)> send_;
};

class FunctionStatusHost : public StatusWindowHost {
 public:
  explicit FunctionStatusHost(std::function<void()> show) : show_(std::move(show)) {}
  void ShowMsgWindow() override { show_(); }

 private:
  std::function<void()> show_;
};

class FunctionTransfer : public FirmwareTransfer {
 public:
  explicit FunctionTransfer(std::function<void(frmState&)> transfer)
      : transfer_(std::move(transfer)) {}
  void Transfer(frmState& window) override { transfer_(window); }

 private:
  std::function<void(frmState&)> transfer_;
};

// Records the answers a transport hands on.
class RecordingAnswers : public ConfigAnswers {
 public:
  void BoardAdd(const RecordBuffer& record) override {
    added.push_back(record);
    if (onAdd) onAdd(record);
  }
  void BoardUpdate(const RecordBuffer& record) override { updated.push_back(record); }

  std::function<void(const RecordBuffer&)> onAdd;
  std::vector<RecordBuffer> added;
  std::vector<RecordBuffer> updated;
};

}  // namespace lanthorn::testing
