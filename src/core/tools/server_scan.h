#pragma once

#include <array>
#include <memory>
#include <string>

#include "controls/controls.h"
#include "platform/platform.h"

namespace lanthorn {

// Panel 7's search for web servers on one /24: the port boxes, the address box and the
// address the scan starts from.
class ServerScan {
 public:
  explicit ServerScan(Platform& platform);
  ServerScan(const ServerScan&) = delete;
  ServerScan& operator=(const ServerScan&) = delete;

  // Start-up: port 80 ticked.
  void Load();
  // "Exit" drops a probe under way.
  void Close();

  std::array<std::unique_ptr<CheckBox>, 5> Check1;
  TextBox Text3_0{"Text3_0"};
  // The address whose /24 is scanned; empty until the user leaves the address box.
  std::string ScanAddress;

 private:
  Platform& platform_;
  std::unique_ptr<Socket> Winsock2;
};

}  // namespace lanthorn
