#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "common/window_services.h"
#include "config/status_window.h"

namespace lanthorn::testing {

// The services a unit gets from its window, each played by a function the test gives.
class FunctionStatusHost : public StatusWindowHost {
 public:
  explicit FunctionStatusHost(std::function<void()> show) : show_(std::move(show)) {}
  void ShowMsgWindow() override { show_(); }

 private:
  std::function<void()> show_;
};

// A status window with no upload prepared: a connection it makes sends nothing.
class NoFirmware : public FirmwareTransfer {
 public:
  FirmwareSend* PreparedSend() override { return nullptr; }
  std::unique_ptr<FileReader> OpenFirmware() override { throw FileError("No firmware was chosen"); }
};

// Firmware bytes in memory, read front to back.
class MemoryReader : public FileReader {
 public:
  explicit MemoryReader(Bytes bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  Bytes Read(std::size_t count) override {
    if (offset_ + count > bytes_.size()) throw FileError("short file");
    Bytes out(bytes_.begin() + static_cast<long>(offset_),
              bytes_.begin() + static_cast<long>(offset_ + count));
    offset_ += count;
    return out;
  }

 private:
  Bytes bytes_;
  std::size_t offset_ = 0;
};

// An upload prepared for the status window: `image` to the module of `record`.
class MemoryFirmware : public FirmwareTransfer {
 public:
  MemoryFirmware(ConfigChannel& channel, const BoardConfig& record, Bytes image)
      : send_(channel, record), image_(std::move(image)) {}
  FirmwareSend* PreparedSend() override { return &send_; }
  std::unique_ptr<FileReader> OpenFirmware() override {
    return std::make_unique<MemoryReader>(image_);
  }
  FirmwareSend& send() { return send_; }

 private:
  FirmwareSend send_;
  Bytes image_;
};

}  // namespace lanthorn::testing
