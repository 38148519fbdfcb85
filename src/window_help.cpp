#include "window_help.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace lanthorn {
namespace {

constexpr char kDescription[] =
    "Finds the network modules of monitoring devices on the local network, shows their\n"
    "settings and writes changed settings back.";
constexpr char kDesktopNote[] =
    "It opens a window, so it needs a desktop session (on Linux: DISPLAY or WAYLAND_DISPLAY\n"
    "set). It takes no other arguments.";
constexpr char kSettingsNote[] = "Settings are kept in INI files in:\n  ";

}  // namespace

void SetApplicationNames() {
  QCoreApplication::setApplicationName(kApplicationName);
  QCoreApplication::setOrganizationName(kOrganizationName);
}

QString SettingsDirectory() {
  return QDir::toNativeSeparators(
      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

WindowCommandLine::WindowCommandLine() {
  parser.setApplicationDescription(kDescription);
  parser.addOption(help);
  parser.addOption(version);
}

QString WindowCommandLine::Usage() const {
  return parser.helpText() + '\n' + kDesktopNote + "\n\n" + kSettingsNote + SettingsDirectory() +
         '\n';
}

}  // namespace lanthorn
