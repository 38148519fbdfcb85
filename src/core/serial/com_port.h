#pragma once

#include <cstdint>

#include "controls/controls.h"
#include "platform/platform.h"

namespace lanthorn {

// Panel 4's serial side: the COM port the user picked and the port box showing it.
class ComPort {
 public:
  explicit ComPort(Platform& platform);
  ComPort(const ComPort&) = delete;
  ComPort& operator=(const ComPort&) = delete;

  // Start-up: the port picked in an earlier run, 0 when none.
  void ReadStoredComPort();

  TextBox Text23{"Text23"};
  std::int16_t SelectedComPort = 0;

 private:
  Platform& platform_;
};

}  // namespace lanthorn
