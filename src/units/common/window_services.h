#pragma once

#include <string>

namespace lanthorn {

// The main window's shared delay, for units that wait while events go on.
class Delay {
 public:
  virtual ~Delay() = default;
  // Waits the given milliseconds while handling events.
  virtual void Dly(int dlytime) = 0;
};

// Shows the status window over the main window.
class StatusWindowHost {
 public:
  virtual ~StatusWindowHost() = default;
  // Disables the main window and returns once the user has closed the status window.
  virtual void ShowMsgWindow() = 0;
};

// Opens an address ("192.168.1.20:8000") in the user's web browser, telling the user
// when it cannot.
class BrowserOpener {
 public:
  virtual ~BrowserOpener() = default;
  virtual void OpenInBrowser(const std::string& address) = 0;
};

}  // namespace lanthorn
