#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

// The window program's names and command line, and the text `lanthorn --help` prints: kept
// once for the program and for the generator of its manual page.
namespace lanthorn {

inline constexpr char kApplicationName[] = "Lanthorn Configurator";
inline constexpr char kOrganizationName[] = "Lanthorn";
inline constexpr char kApplicationId[] = "org.lanthorn.Configurator";

// Sets the names that Qt derives the settings directory from.
void SetApplicationNames();

// Where the settings are kept for this user, as the system writes paths.
QString SettingsDirectory();

// --help and --version, nothing else.
struct WindowCommandLine {
  WindowCommandLine();

  // What --help prints. Needs a QCoreApplication: the usage names the program as started.
  QString Usage() const;

  QCommandLineParser parser;
  // Our own help option: the built-in one also brings --help-all, which lists Qt's options.
  const QCommandLineOption help{{"h", "help"}, "Print this help and exit."};
  const QCommandLineOption version{"version", "Print the version and exit."};
};

}  // namespace lanthorn
