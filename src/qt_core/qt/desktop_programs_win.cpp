#include <QSettings>

#include "qt/program_lookup.h"

namespace lanthorn {

std::optional<std::string> DesktopHtmlViewer(const EnvironmentReader& environment) {
  // The registered "open" command of .htm documents; its first word is the program.
  const QSettings classes("HKEY_CLASSES_ROOT", QSettings::NativeFormat);
  const QString type = classes.value(".htm/.").toString();
  if (type.isEmpty()) return std::nullopt;
  const QString command = classes.value(type + "/shell/open/command/.").toString();
  const std::string entry = "[Desktop Entry]\nExec=" + command.toStdString() + "\n";
  const auto program = DesktopEntryProgram(entry);
  if (!program) return std::nullopt;
  return findExecutable(*program, environment);
}

std::optional<std::string> DesktopTerminal(const EnvironmentReader& environment) {
  return findExecutable("cmd.exe", environment);
}

}  // namespace lanthorn
