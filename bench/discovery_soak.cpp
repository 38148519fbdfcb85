// Memory over many searches: the real configurator searches again and again while boardsim
// plays 1000 modules answering each FIND back-to-back. Prints the process's resident memory
// after every 20 searches, so that growth shows. Runs only inside the private LAN.
//
//   scripts/private-lan.sh build/bench/discovery_soak [--modules N] [--cycles C]

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "app/main_window.h"
#include "ui/configurator.h"

namespace {

constexpr int kReportEvery = 20;

// VmRSS of /proc/self/status, in KiB; -1 where there is none.
long ResidentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariable("LANTHORN_PRIVATE_LAN") != QLatin1String("ready")) {
    std::fprintf(stderr, "discovery_soak broadcasts: run it through scripts/private-lan.sh\n");
    return 3;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"modules", "Modules boardsim plays (default 1000).", "N", "1000"});
  parser.addOption({"cycles", "Searches (default 200).", "C", "200"});
  parser.process(application);
  const int modules = parser.value("modules").toInt();
  const int cycles = parser.value("cycles").toInt();
  if (modules < 1 || cycles < 1) {
    std::fprintf(stderr, "--modules and --cycles take whole numbers from 1\n");
    return 2;
  }

  QProcess boardsim;
  boardsim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Its event lines are not needed; they would only fill the pipe.
  boardsim.setStandardOutputFile(QProcess::nullDevice());
  QTemporaryDir ready_dir;
  const QString ready_file = ready_dir.filePath(QStringLiteral("ready"));
  boardsim.start(QStringLiteral(BOARDSIM_PATH),
                 {"--modules", QString::number(modules), "--burst", "--ready-file", ready_file});
  QElapsedTimer started;
  started.start();
  while (!QFile::exists(ready_file) && started.elapsed() < 10000) {
    if (boardsim.waitForFinished(50)) break;
  }
  if (!QFile::exists(ready_file)) {
    std::fprintf(stderr, "boardsim did not start\n");
    return 1;
  }

  QTemporaryDir settings_dir;
  lanthorn::ui::Configurator configurator(settings_dir.path());
  configurator.start();
  auto& window = configurator.model();
  std::printf("%d modules, %d searches; resident memory after each %d\n", modules, cycles,
              kReportEvery);
  std::printf("%-8s %-8s %-10s\n", "search", "rows", "RSS KiB");
  std::printf("%-8d %-8s %-10ld\n", 0, "-", ResidentKiB());
  std::fflush(stdout);
  bool all_listed = true;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    window.configuration.fields.Command1.click();  // returns once the search wait is over
    const auto rows = window.configuration.fields.ListBoards.rows().size();
    all_listed = all_listed && rows == static_cast<std::size_t>(modules);
    if (cycle % kReportEvery == 0) {
      std::printf("%-8d %-8zu %-10ld\n", cycle, rows, ResidentKiB());
      std::fflush(stdout);
    }
  }
  boardsim.terminate();
  boardsim.waitForFinished(3000);
  return all_listed ? 0 : 1;
}
