#include "qt/qt_shell.h"

#include <QProcess>
#include <QStringList>

namespace lanthorn {

QtShell::QtShell(EnvironmentReader environment) : environment_(std::move(environment)) {}

std::optional<std::string> QtShell::FindHtmlViewer() {
  if (auto browsers = environment_("BROWSER")) {
    if (auto first = FirstListEntry(*browsers)) return first;
  }
  return DesktopHtmlViewer(environment_);
}

std::optional<std::string> QtShell::FindTerminal() {
  if (auto terminal = AddressListingTerminal(environment_)) return terminal->program;
  return std::nullopt;
}

std::vector<std::string> QtShell::AddressListingArguments() const {
  // Found again the same way, so program and arguments always belong together.
  if (auto terminal = AddressListingTerminal(environment_)) return terminal->arguments;
  return {};
}

bool QtShell::StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return false;
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  return QProcess::startDetached(QString::fromStdString(program), list);
}

}  // namespace lanthorn
