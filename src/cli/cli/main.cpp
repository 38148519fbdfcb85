#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/stop_signals.h"
#include "cli/terminal.h"
#include "qt/qt_platform.h"

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  // The window's names, so that both read the same settings store.
  QCoreApplication::setApplicationName("Lanthorn Configurator");
  QCoreApplication::setOrganizationName("Lanthorn");

  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

  lanthorn::QtPlatform qt;
  const auto read_line = []() -> std::optional<std::string> {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    return line;
  };
  lanthorn::cli::Console console{std::cout,
                                 std::cerr,
                                 lanthorn::cli::IsTerminal(stdin),
                                 lanthorn::cli::IsTerminal(stderr),
                                 read_line,
                                 lanthorn::cli::WatchStopSignals,
                                 lanthorn::cli::StopRequested};
  const int status = lanthorn::cli::RunCli(arguments, qt.platform(), console);
  std::cout.flush();
  std::cerr.flush();
  return status;
}
