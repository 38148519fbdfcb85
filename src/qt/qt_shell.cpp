#include "qt/qt_shell.h"

#include <QProcess>
#include <QStringList>

namespace lanthorn {

QtShell::QtShell(EnvironmentReader environment) : environment_(std::move(environment)) {}

std::optional<std::string> QtShell::findHtmlViewer() {
  if (auto browsers = environment_("BROWSER")) {
    if (auto first = firstListEntry(*browsers)) return first;
  }
  return desktopHtmlViewer(environment_);
}

std::optional<std::string> QtShell::findTerminal() {
  if (auto terminal = environment_("TERMINAL")) return terminal;
  return desktopTerminal(environment_);
}

std::vector<std::string> QtShell::addressListingArguments() const {
  return lanthorn::addressListingArguments(desktopTerminalKind());
}

bool QtShell::startProgram(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return false;
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  return QProcess::startDetached(QString::fromStdString(program), list);
}

}  // namespace lanthorn
