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
  if (auto terminal = addressListingTerminal(environment_)) return terminal->program;
  return std::nullopt;
}

std::vector<std::string> QtShell::addressListingArguments() const {
  // Found again the same way, so program and arguments always belong together.
  if (auto terminal = addressListingTerminal(environment_)) return terminal->arguments;
  return {};
}

bool QtShell::startProgram(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return false;
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  return QProcess::startDetached(QString::fromStdString(program), list);
}

}  // namespace lanthorn
