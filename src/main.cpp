#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <cstdio>
#include <optional>

#include "app/main_window.h"
#include "ui/configurator.h"
#include "ui/display_check.h"
#include "window_help.h"

namespace {

void SetProgramNames() {
  lanthorn::SetApplicationNames();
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
  SetProgramNames();

  lanthorn::WindowCommandLine command_line;
  QCommandLineParser& parser = command_line.parser;
  const QString usage = command_line.Usage();

  if (!parser.parse(QCoreApplication::arguments())) {
    Print(stderr, "lanthorn: " + parser.errorText() + "\n\n" + usage);
    return 2;
  }
  if (!parser.positionalArguments().isEmpty()) {
    Print(stderr, "lanthorn: unexpected argument '" + parser.positionalArguments().first() +
                      "'\n\n" + usage);
    return 2;
  }
  if (parser.isSet(command_line.help)) {
    Print(stdout, usage);
    return 0;
  }
  if (parser.isSet(command_line.version)) {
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
  SetProgramNames();
  QGuiApplication::setDesktopFileName(lanthorn::kApplicationId);
  // The installed theme icon first; the built-in copies when running from the build tree.
  QIcon fallback;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    fallback.addFile(QString(":/icons/%1x%1/apps/%2.png").arg(size).arg(lanthorn::kApplicationId));
  }
  QApplication::setWindowIcon(QIcon::fromTheme(lanthorn::kApplicationId, fallback));

  lanthorn::ui::Configurator configurator;
  configurator.start();
  return application.exec();
}
