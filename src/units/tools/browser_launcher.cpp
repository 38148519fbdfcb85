#include "tools/browser_launcher.h"

#include <vector>

#include "common/show_info.h"

namespace lanthorn {

namespace {

void Warn(Dialogs& dialogs, const char* text, const char* title) {
  dialogs.MessageBox({.text = text,
                      .title = title,
                      .buttons = MessageButtons::kOk,
                      .icon = MessageIcon::kWarning,
                      .foreground = false});
}

}  // namespace

BrowserLauncher::BrowserLauncher(WindowPlatform& platform) : platform_(platform) {}

void BrowserLauncher::OpenInBrowser(const std::string& address) {
  BrowserAddress = address;
  const auto viewer = platform_.shell.FindHtmlViewer();
  if (!viewer || viewer->empty()) {
    Warn(platform_.dialogs, kBrowserNotFound, kBrowserNotFoundTitle);
    return;
  }
  // Nothing selected means an empty parameter string: the browser starts on its own page.
  std::vector<std::string> arguments;
  if (!BrowserAddress.empty()) arguments.push_back(BrowserAddress);
  if (!platform_.shell.StartProgram(*viewer, arguments)) {
    Warn(platform_.dialogs, kPageNotOpened, kPageNotOpenedTitle);
  }
}

void BrowserLauncher::txtIP_DblClick() { ShowPlainMessage(platform_.dialogs, kDoubleClickText); }

}  // namespace lanthorn
