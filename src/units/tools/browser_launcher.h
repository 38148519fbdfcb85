#pragma once

#include <string>

#include "common/window_services.h"
#include "platform/window_platform.h"

namespace lanthorn {

inline constexpr char kBrowserNotFound[] = "Could not find associated Browser";
inline constexpr char kBrowserNotFoundTitle[] = "Browser Not Found";
inline constexpr char kPageNotOpened[] = "Web Page not Opened";
inline constexpr char kPageNotOpenedTitle[] = "URL Failed";
inline constexpr char kDoubleClickText[] = "double click";

// Opens an address in the desktop's program for HTML documents, for every gesture that
// offers one (the settings page, the scan and listener results, the relay's port).
class BrowserLauncher : public BrowserOpener {
 public:
  explicit BrowserLauncher(WindowPlatform& platform);
  BrowserLauncher(const BrowserLauncher&) = delete;
  BrowserLauncher& operator=(const BrowserLauncher&) = delete;

  // Starts the browser with the address as its one argument, unchanged; no shell is
  // involved, so the text cannot change what is run.
  void OpenInBrowser(const std::string& address) override;
  // The settings page's address box opens nothing on a double click; it only says so.
  void txtIP_DblClick();

  // The address last handed over; kept after a failure.
  std::string BrowserAddress;

 private:
  WindowPlatform& platform_;
};

}  // namespace lanthorn
