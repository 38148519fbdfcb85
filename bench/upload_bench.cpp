// Firmware upload pacing: the real configurator (offscreen window, real sockets) uploads a
// 64 KiB file to boardsim, which notes when each 1024-byte piece arrives. Prints the gaps
// between pieces as the module saw them against the nominal 500 ms, and the total time
// against 300 ms + 500 ms per chunk. Runs only inside the private LAN.
//
//   scripts/private-lan.sh build/bench/upload_bench

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/main_window.h"
#include "ui/configurator.h"

namespace {

constexpr int kFileSize = 64 * 1024;
constexpr int kChunk = 1024;
constexpr double kNominalGapMs = 500;
constexpr double kPrefixPauseMs = 300;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);

  QTemporaryDir dir;
  const QString image = dir.filePath("image.bin");
  {
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    QByteArray bytes(kFileSize, '\0');
    for (int i = 0; i < kFileSize; ++i) bytes[i] = static_cast<char>(i * 31 + i / 256);
    file.write(bytes);
  }

  QProcess boardsim;
  QByteArray output;
  QObject::connect(&boardsim, &QProcess::readyReadStandardOutput,
                   [&] { output += boardsim.readAllStandardOutput(); });
  boardsim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  boardsim.start(QStringLiteral(BOARDSIM_PATH), {"--modules", "1", "--expect-firmware", image});
  QElapsedTimer wait;
  wait.start();
  while (!output.contains("ready\n") && wait.elapsed() < 10000) {
    if (!boardsim.waitForReadyRead(100) && boardsim.state() != QProcess::Running) break;
  }
  if (!output.contains("ready\n")) {
    std::fprintf(stderr, "boardsim did not start (run me through scripts/private-lan.sh)\n");
    return 1;
  }

  QTemporaryDir settings_dir;
  lanthorn::ui::Configurator configurator(settings_dir.path());
  configurator.start();
  lanthorn::frmNMCConf& model = configurator.model();
  model.Toolbar1_ButtonClick("SearchBoard");
  if (model.boards.BoardSelected == lanthorn::kFalse) {
    std::fprintf(stderr, "the module did not answer the search\n");
    return 1;
  }

  // Plays the user: picks the file, and closes the status window once it shows a result.
  QString result;
  QElapsedTimer clock;
  double result_ms = -1;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      dialog->selectFile(image);
      static_cast<QDialog*>(dialog)->accept();
      clock.start();
      return;
    }
    if (modal == nullptr || modal->objectName() != QLatin1String("frmState")) return;
    auto* close = modal->findChild<QPushButton*>("cmdOK");
    if (close == nullptr || close->isHidden()) return;
    result = modal->findChild<QLabel*>("lblTxt")->text();
    result_ms = clock.nsecsElapsed() / 1e6;
    close->click();
  });
  user.start(5);
  model.Toolbar1_ButtonClick("Upload");
  user.stop();
  boardsim.waitForReadyRead(500);
  output += boardsim.readAllStandardOutput();

  double length_at = -1;
  std::vector<double> chunk_at;
  const QRegularExpression length_line(QStringLiteral("^length at ([0-9.]+) ms$"));
  const QRegularExpression chunk_line(QStringLiteral("^chunk ([0-9]+) at ([0-9.]+) ms$"));
  bool ok_line = false;
  for (const QByteArray& raw : output.split('\n')) {
    const QString line = QString::fromUtf8(raw);
    if (auto m = length_line.match(line); m.hasMatch()) length_at = m.captured(1).toDouble();
    if (auto m = chunk_line.match(line); m.hasMatch()) chunk_at.push_back(m.captured(2).toDouble());
    if (line.startsWith(QStringLiteral("firmware ok "))) ok_line = true;
  }
  const int chunks = kFileSize / kChunk;
  std::printf("result: %s; boardsim: %s\n", qPrintable(result),
              ok_line ? "every byte as expected" : "STREAM NOT ACCEPTED");
  if (length_at < 0 || static_cast<int>(chunk_at.size()) != chunks) {
    std::printf("boardsim saw %zu of %d chunks\n", chunk_at.size(), chunks);
    return 1;
  }
  std::vector<double> gaps;
  for (std::size_t i = 1; i < chunk_at.size(); ++i) gaps.push_back(chunk_at[i] - chunk_at[i - 1]);
  const double min = *std::min_element(gaps.begin(), gaps.end());
  const double max = *std::max_element(gaps.begin(), gaps.end());
  const double median = Median(gaps);
  const double first = chunk_at.front() - length_at;
  std::printf("gaps between chunks as boardsim saw them (%zu gaps, nominal %.0f ms):\n",
              gaps.size(), kNominalGapMs);
  std::printf("  min %.3f ms  median %.3f ms (%+.2f%%)  max %.3f ms (%+.2f%%)\n", min, median,
              (median / kNominalGapMs - 1) * 100, max, (max / kNominalGapMs - 1) * 100);
  std::printf("  gaps shorter than %.0f ms: %ld\n", kNominalGapMs,
              std::count_if(gaps.begin(), gaps.end(), [](double g) { return g < kNominalGapMs; }));
  std::printf("length to first chunk: %.3f ms (nominal %.0f)\n", first,
              kPrefixPauseMs + kNominalGapMs);
  const double stream_ms = chunk_at.back() - length_at;
  const double formula = kPrefixPauseMs + kNominalGapMs * chunks;
  std::printf("length to last chunk: %.3f ms; 300 + 500 x %d = %.0f ms (%+.3f ms)\n", stream_ms,
              chunks, formula, stream_ms - formula);
  // boardsim hangs up once it has the whole image, which ends the upload before Timer3.
  std::printf(
      "file chosen to result shown: %.1f ms; nominal 500 announce + %.0f + 100 = %.0f "
      "ms when the module hangs up at once (+ 3000 when it waits for Timer3)\n",
      result_ms, formula, 500 + formula + 100);
  boardsim.kill();
  boardsim.waitForFinished(3000);
  return result == QLatin1String("Complete uploading") && ok_line ? 0 : 1;
}
