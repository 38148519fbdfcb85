#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QStandardPaths>
#include <cstdio>
#include <optional>

#include "app/main_window.h"
#include "ui/configurator.h"
#include "ui/display_check.h"

namespace {

constexpr char kApplicationName[] = "Lanthorn Configurator";
constexpr char kOrganizationName[] = "Lanthorn";
constexpr char kApplicationId[] = "org.lanthorn.Configurator";

constexpr char kDescription[] =
    "Finds the network modules of monitoring devices on the local network, shows their\n"
    "settings and writes changed settings back.";
constexpr char kDesktopNote[] =
    "It opens a window, so it needs a desktop session (on Linux: DISPLAY or WAYLAND_DISPLAY\n"
    "set). It takes no other arguments.";
constexpr char kSettingsNote[] = "Settings are kept in INI files in:\n  ";

void SetApplicationNames() {
  QCoreApplication::setApplicationName(kApplicationName);
  QCoreApplication::setOrganizationName(kOrganizationName);
  QCoreApplication::setApplicationVersion(QString::fromStdString(lanthorn::ProgramVersionText()));
}

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

// Answers --help and --version and refuses anything else, before any window or display is
// needed. Returns the exit status when the program should end here.
std::optional<int> HandleCommandLine(int argc, char* argv[]) {
  QCoreApplication arguments_only(argc, argv);
  SetApplicationNames();

  QCommandLineParser parser;
  parser.setApplicationDescription(kDescription);
  // Our own help option: the built-in one also brings --help-all, which lists Qt's options.
  const QCommandLineOption help({"h", "help"}, "Print this help and exit.");
  const QCommandLineOption version("version", "Print the version and exit.");
  parser.addOption(help);
  parser.addOption(version);

  const QString settings_directory =
      QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
  const QString usage =
      parser.helpText() + '\n' + kDesktopNote + "\n\n" + kSettingsNote + settings_directory + '\n';

  if (!parser.parse(QCoreApplication::arguments())) {
    Print(stderr, "lanthorn: " + parser.errorText() + "\n\n" + usage);
    return 2;
  }
  if (!parser.positionalArguments().isEmpty()) {
    Print(stderr, "lanthorn: unexpected argument '" + parser.positionalArguments().first() +
                      "'\n\n" + usage);
    return 2;
  }
  if (parser.isSet(help)) {
    Print(stdout, usage);
    return 0;
  }
  if (parser.isSet(version)) {
    Print(stdout, QString("lanthorn %1\n").arg(QCoreApplication::applicationVersion()));
    return 0;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (const std::optional<int> status = HandleCommandLine(argc, argv)) return *status;

  if (const std::string reason = lanthorn::ui::MissingDisplayReason(); !reason.empty()) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
  }

  QApplication application(argc, argv);
  SetApplicationNames();
  QGuiApplication::setDesktopFileName(kApplicationId);
  // The installed theme icon first; the built-in copies when running from the build tree.
  QIcon fallback;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    fallback.addFile(QString(":/icons/%1x%1/apps/%2.png").arg(size).arg(kApplicationId));
  }
  QApplication::setWindowIcon(QIcon::fromTheme(kApplicationId, fallback));

  lanthorn::ui::Configurator configurator;
  configurator.start();
  return application.exec();
}
