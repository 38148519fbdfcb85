#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/main_window.h"
#include "ui/configurator.h"
#include "ui/display_check.h"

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

  lanthorn::ui::Configurator configurator;
  configurator.start();
  return application.exec();
}
