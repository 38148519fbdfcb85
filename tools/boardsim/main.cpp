// boardsim: plays network modules for Lanthorn Configurator on the private test LAN.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "board_emulator.h"
#include "event_log.h"
#include "sim_options.h"

namespace {

constexpr int kExitRuntimeError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotPrivate = 3;

}  // namespace

int main(int argc, char** argv) {
  using namespace lanthorn;
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("boardsim"));

  SimOptions options;
  QString error;
  switch (ParseCommandLine(QCoreApplication::arguments(), &options, &error)) {
    case ParseOutcome::kHelpShown:
      return 0;
    case ParseOutcome::kError:
      LogError(error + QStringLiteral(" (see --help)"));
      return kExitUsage;
    case ParseOutcome::kRun:
      break;
  }
  if (!options.loopback_only) {
    const QString problem = PrivateLanProblem();
    if (!problem.isEmpty()) {
      LogError(problem);
      return kExitNotPrivate;
    }
  }

  std::vector<SimModule> modules;
  if (!BuildModules(options, &modules, &error)) {
    LogError(error);
    return kExitUsage;
  }
  std::vector<std::optional<ExpectedFirmware>> expected;
  if (!LoadExpectedFirmware(options, modules, &expected, &error)) {
    LogError(error);
    return kExitUsage;
  }
  if (!options.firmware_dir.isEmpty() && !QDir(options.firmware_dir).exists()) {
    LogError(QStringLiteral("no directory %1").arg(options.firmware_dir));
    return kExitUsage;
  }
  BoardEmulator emulator(std::move(modules), options, std::move(expected));
  if (!emulator.Start(&error)) {
    LogError(error);
    return kExitRuntimeError;
  }
  if (!options.ready_file.isEmpty()) {
    QFile ready(options.ready_file);
    if (!ready.open(QIODevice::WriteOnly | QIODevice::Truncate) || ready.write("ready\n") < 0) {
      LogError(QStringLiteral("cannot write %1: %2").arg(options.ready_file, ready.errorString()));
      return kExitRuntimeError;
    }
  }
  LogEvent(QStringLiteral("ready"));
  return QCoreApplication::exec();
}
