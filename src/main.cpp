#include <QApplication>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/main_window.h"
#include "platform/qt/qt_platform.h"
#include "ui/display_check.h"
#include "ui/main_window_view.h"
#include "ui/status_window_dialog.h"

int main(int argc, char* argv[]) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("lanthorn %s\n", lanthorn::ProgramVersionText().c_str());
    return 0;
  }
  if (const std::string reason = lanthorn::ui::MissingDisplayReason(); !reason.empty()) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
  }

  QApplication application(argc, argv);
  QApplication::setApplicationName("Lanthorn Configurator");
  QApplication::setOrganizationName("Lanthorn");

  lanthorn::QtPlatform platform;
  lanthorn::ui::MainWindowView* view = nullptr;
  lanthorn::frmNMCConf window(platform.platform(), [&view](lanthorn::frmState& status) {
    return std::make_unique<lanthorn::ui::StatusWindowDialog>(status, view);
  });
  lanthorn::ui::MainWindowView main_view(window);
  view = &main_view;
  window.Load();
  main_view.show();
  return application.exec();
}
