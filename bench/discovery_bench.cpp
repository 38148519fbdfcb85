// Discovery at scale: the real configurator (offscreen window, real sockets) searches while
// boardsim plays many modules that all answer the one FIND back-to-back. Prints, for each
// search, how many modules answered, how many rows were listed (each MAC once), how many
// answers were lost and the time from the click on "Search" to the last row, for each
// number of modules and each receive buffer size asked for (212992 bytes is what a normal
// user gets on a stock Debian; 0 leaves the system's). Runs only inside the private LAN.
//
//   scripts/private-lan.sh build/bench/discovery_bench [--modules N]... [--rcvbuf BYTES]...
//       [--rounds R] [--answers-per-ms N]

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <cstdio>
#include <set>
#include <string>

#include "app/main_window.h"
#include "qt/qt_socket.h"
#include "qt/receive_buffer.h"
#include "ui/configurator.h"

namespace {

struct SearchFigures {
  int answered = 0;
  int rows = 0;
  int distinct_keys = 0;
  int table_entries = 0;  // board table entries after the search
  double ms_to_last_row = -1;
  double ms_to_search_end = -1;
};

bool WaitForLine(QProcess& process, const QByteArray& line, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  QByteArray seen;
  while (clock.elapsed() < timeout_ms) {
    if (!process.waitForReadyRead(100) && process.state() != QProcess::Running) return false;
    seen += process.readAllStandardOutput();
    if (seen.contains(line)) return true;
  }
  return false;
}

// boardsim's output, read as it comes; counts the answers it reports sent.
class AnswerCounter {
 public:
  explicit AnswerCounter(QProcess& boardsim) : boardsim_(boardsim) {
    QObject::connect(&boardsim, &QProcess::readyReadStandardOutput, [this] { read(); });
  }
  int sent() {
    boardsim_.waitForReadyRead(200);  // the last lines may still be in the pipe
    read();
    return sent_;
  }

 private:
  void read() {
    pending_ += boardsim_.readAllStandardOutput();
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
      if (pending_.startsWith("sent IMIN ")) ++sent_;
      pending_.remove(0, end + 1);
    }
  }
  QProcess& boardsim_;
  QByteArray pending_;
  int sent_ = 0;
};

// Clicks "Search" and follows the list until the search has ended.
SearchFigures Search(lanthorn::frmNMCConf& window, AnswerCounter& answers) {
  SearchFigures figures;
  const int sent_before = answers.sent();
  QElapsedTimer clock;
  auto& list = window.configuration.fields.ListBoards;
  std::size_t last_count = 0;
  list.changed.connect([&] {
    if (list.rows().size() > last_count) figures.ms_to_last_row = clock.nsecsElapsed() / 1e6;
    last_count = list.rows().size();
  });

  clock.start();
  window.configuration.fields.Command1.click();  // returns once the search wait is over
  figures.ms_to_search_end = clock.nsecsElapsed() / 1e6;
  figures.answered = answers.sent() - sent_before;

  figures.rows = static_cast<int>(list.rows().size());
  std::set<std::string> keys;
  for (const auto& row : list.rows()) keys.insert(row.key);
  figures.distinct_keys = static_cast<int>(keys.size());
  figures.table_entries = static_cast<int>(window.boards.BoardTable.size());
  return figures;
}

// What the system grants a UDP socket asked for `bytes`, as the configuration socket asks.
int GrantedReceiveBuffer(int bytes) {
  QUdpSocket probe;
  if (!probe.bind(QHostAddress::LocalHost, 0)) return -1;
  if (bytes > 0) return lanthorn::SetReceiveBuffer(probe, bytes);
  return probe.socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
}

QList<int> Numbers(const QStringList& texts, bool* ok) {
  QList<int> numbers;
  *ok = true;
  for (const QString& text : texts) {
    bool number_ok = false;
    numbers << text.toInt(&number_ok);
    *ok = *ok && number_ok && numbers.back() >= 0;
  }
  return numbers;
}

// One boardsim with `modules` modules, one configurator asking for `rcvbuf`, `rounds` searches;
// the answers back-to-back, or `answers_per_ms` each millisecond.
bool Run(int modules, int rcvbuf, int rounds, int answers_per_ms) {
  QProcess boardsim;
  boardsim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList pace = {"--burst"};
  if (answers_per_ms > 0) pace = {"--answers-per-ms", QString::number(answers_per_ms)};
  boardsim.start(QStringLiteral(BOARDSIM_PATH),
                 QStringList{"--modules", QString::number(modules)} + pace);
  if (!WaitForLine(boardsim, "ready", 10000)) {
    std::fprintf(stderr, "boardsim did not start\n");
    return false;
  }
  AnswerCounter answers(boardsim);
  QTemporaryDir settings_dir;
  bool all_listed = true;
  {
    lanthorn::ui::Configurator configurator(settings_dir.path(), rcvbuf);
    configurator.start();
    for (int round = 1; round <= rounds; ++round) {
      const SearchFigures figures = Search(configurator.model(), answers);
      const bool each_once =
          figures.distinct_keys == figures.rows && figures.table_entries == figures.rows;
      all_listed = all_listed && figures.rows == figures.answered && each_once;
      std::printf("%-8d %-9d %-9d %-6d %-9d %-7d %-6d %-5s %-10.1f %-10.1f\n", modules, rcvbuf,
                  GrantedReceiveBuffer(rcvbuf), round, figures.answered, figures.rows,
                  figures.answered - figures.rows, each_once ? "yes" : "NO", figures.ms_to_last_row,
                  figures.ms_to_search_end);
      std::fflush(stdout);
    }
  }
  boardsim.terminate();
  boardsim.waitForFinished(3000);
  return all_listed;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariable("LANTHORN_PRIVATE_LAN") != QLatin1String("ready")) {
    std::fprintf(stderr, "discovery_bench broadcasts: run it through scripts/private-lan.sh\n");
    return 3;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);

  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"modules", "Modules boardsim plays; repeatable (default 1000 and 5000).", "N"});
  parser.addOption({"rcvbuf",
                    "UDP receive buffer asked for, in bytes as the system counts them; 0 keeps "
                    "the system's; repeatable (default 212992 and 8388608).",
                    "BYTES"});
  parser.addOption({"rounds", "Searches one after another (default 3).", "R", "3"});
  parser.addOption({"answers-per-ms",
                    "Answers at the pace of a wire: N each millisecond (78 fill 100 Mbit/s "
                    "Ethernet with 140-byte frames); 0 sends them back-to-back (default).",
                    "N", "0"});
  parser.process(application);
  bool modules_ok = false;
  bool buffers_ok = false;
  QList<int> module_counts = Numbers(parser.values("modules"), &modules_ok);
  QList<int> buffers = Numbers(parser.values("rcvbuf"), &buffers_ok);
  if (module_counts.isEmpty()) module_counts = {1000, 5000};
  if (buffers.isEmpty()) buffers = {212992, lanthorn::kDefaultUdpReceiveBuffer};
  const int rounds = parser.value("rounds").toInt();
  const int answers_per_ms = parser.value("answers-per-ms").toInt();
  if (!modules_ok || !buffers_ok || module_counts.contains(0) || rounds < 1 || answers_per_ms < 0) {
    std::fprintf(stderr, "--modules and --rounds take whole numbers from 1, --rcvbuf from 0\n");
    return 2;
  }

  if (answers_per_ms > 0) {
    std::printf("all modules answer each FIND, %d each millisecond; lost = answered - listed\n",
                answers_per_ms);
  } else {
    std::printf("all modules answer each FIND back-to-back; lost = answered - listed\n");
  }
  std::printf("%-8s %-9s %-9s %-6s %-9s %-7s %-6s %-5s %-10s %-10s\n", "modules", "rcvbuf",
              "granted", "round", "answered", "listed", "lost", "once", "ms last", "ms end");
  bool all_listed = true;
  for (const int modules : module_counts) {
    for (const int rcvbuf : buffers) {
      all_listed = Run(modules, rcvbuf, rounds, answers_per_ms) && all_listed;
    }
  }
  return all_listed ? 0 : 1;
}
