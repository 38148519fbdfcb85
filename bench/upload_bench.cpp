// Firmware upload pacing: the real configurator (offscreen window, real sockets) uploads a
// 64 KiB file to boardsim, which notes when each 1024-byte piece arrives. Prints the gaps
// between pieces as the module saw them against the nominal 500 ms, and the total time
// against 300 ms + 500 ms per chunk. Runs only inside the private LAN.
//
//   scripts/private-lan.sh build/bench/upload_bench
//
// With --many N, the engine alone (no window) sends 64 KiB to one module, then to N modules
// at once, each on its own address behind the far side of the private LAN, and prints both
// times, their ratio and each module's gaps:
//
//   scripts/private-lan.sh --fleet build/bench/upload_bench --many 20

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "config/status_window.h"
#include "engine/discovery.h"
#include "qt/qt_platform.h"
#include "site/firmware_batch.h"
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

void PrintGaps(const char* who, const std::vector<double>& chunk_at, double length_at) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < chunk_at.size(); ++i) gaps.push_back(chunk_at[i] - chunk_at[i - 1]);
  if (gaps.empty()) return;
  const double median = Median(gaps);
  const double max = *std::max_element(gaps.begin(), gaps.end());
  std::printf(
      "%s: %zu chunks; gaps min %.3f ms  median %.3f ms (%+.2f%%)  max %.3f ms (%+.2f%%)"
      "; shorter than %.0f ms: %ld; length to first chunk %.3f ms (nominal %.0f)\n",
      who, chunk_at.size(), *std::min_element(gaps.begin(), gaps.end()), median,
      (median / kNominalGapMs - 1) * 100, max, (max / kNominalGapMs - 1) * 100, kNominalGapMs,
      std::count_if(gaps.begin(), gaps.end(), [](double g) { return g < kNominalGapMs; }),
      chunk_at.front() - length_at, kPrefixPauseMs + kNominalGapMs);
}

// The image from memory.
class BytesReader : public lanthorn::FileReader {
 public:
  explicit BytesReader(lanthorn::Bytes bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  lanthorn::Bytes Read(std::size_t count) override {
    if (offset_ + count > bytes_.size()) throw lanthorn::FileError("short image");
    lanthorn::Bytes out(bytes_.begin() + static_cast<long>(offset_),
                        bytes_.begin() + static_cast<long>(offset_ + count));
    offset_ += count;
    return out;
  }

 private:
  lanthorn::Bytes bytes_;
  std::size_t offset_ = 0;
};

// One boardsim module of the fleet: MAC 02:00:00:00:00:<host> at 10.77.0.<host>.
QJsonObject FleetModule(int host) {
  const QString address = QStringLiteral("10.77.0.%1").arg(host);
  return QJsonObject{
      {"Mac", QStringLiteral("02:00:00:00:00:%1").arg(host, 2, 16, QLatin1Char('0')).toUpper()},
      {"OpMode", 2},
      {"LocalIp", address},
      {"SubnetMask", "255.255.255.0"},
      {"Gateway", "10.77.0.1"},
      {"LocalPort", 4001},
      {"ServerIp", "10.77.0.1"},
      {"ServerPort", 4001},
      {"BaudCode", "0xfa"},
      {"DataBits", 8},
      {"Parity", 0},
      {"StopBits", 1},
      {"FlowControl", 0},
      {"PackingChar", 13},
      {"PackingSize", 64},
      {"PackingTime", 100},
      {"IdleTime", 5},
      {"DebugOff", 1},
      {"FirmwareVersion", "1.5"},
      {"DhcpEnabled", 0},
      {"UdpMode", 0},
      {"Connected", 1},
      {"DnsEnabled", 0},
      {"DnsServerIp", "0.0.0.0"},
      {"ServerDomain", ""},
      {"SaveMarker", 0},
      {"Trailer", QJsonArray{0, 0, 0}}};
}

// Starts boardsim on the far side with one module per host; false when it does not come up.
bool StartFleet(QProcess& boardsim, QByteArray& output, const QString& scenario,
                const std::vector<int>& hosts) {
  QStringList arguments = {"--far-side"};
  for (int host : hosts) arguments << "--address" << QStringLiteral("10.77.0.%1").arg(host);
  arguments << QStringLiteral(BOARDSIM_PATH) << "--own-addresses"
            << "--scenario" << scenario;
  QObject::connect(&boardsim, &QProcess::readyReadStandardOutput,
                   [&] { output += boardsim.readAllStandardOutput(); });
  boardsim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  boardsim.start(QStringLiteral(PRIVATE_LAN_SCRIPT), arguments);
  QElapsedTimer wait;
  wait.start();
  while (!output.contains("ready\n") && wait.elapsed() < 10000) {
    if (!boardsim.waitForReadyRead(100) && boardsim.state() != QProcess::Running) break;
  }
  return output.contains("ready\n");
}

// Sends the image to each target as one batch with room for all at once; the time from the
// start to the batch's end, and each module's result.
struct BatchRun {
  double total_ms = 0;
  std::map<std::string, std::string> results;
  // The smallest gap between two hand-overs to one module's socket, over all modules.
  double shortest_handover_gap_ms = 1e9;
};

BatchRun RunBatch(lanthorn::Platform& platform, lanthorn::ConfigChannel& channel,
                  const std::vector<lanthorn::FirmwareTarget>& targets, const QByteArray& image) {
  struct Listener : lanthorn::FirmwareBatchListener {
    void OnUploadRowChanged(const std::string& mac) override {
      const lanthorn::FirmwareBatchRow* row = batch->Find(mac);
      if (row == nullptr || row->sent == 0 || row->sent == last_sent[mac]) return;
      last_sent[mac] = row->sent;
      const double now = clock.nsecsElapsed() / 1e6;
      if (const auto before = handed_over.find(mac); before != handed_over.end()) {
        shortest_gap = std::min(shortest_gap, now - before->second);
      }
      handed_over[mac] = now;
    }
    void OnUploadBatchOver() override { over = true; }
    const lanthorn::FirmwareBatch* batch = nullptr;
    QElapsedTimer clock;
    std::map<std::string, std::uint64_t> last_sent;
    std::map<std::string, double> handed_over;
    double shortest_gap = 1e9;
    bool over = false;
  } listener;
  lanthorn::FirmwareBatch batch(channel, platform.sockets, platform.event_loop, listener);
  listener.batch = &batch;
  listener.clock.start();
  batch.SetLimit(static_cast<int>(targets.size()));
  const lanthorn::Bytes bytes(image.begin(), image.end());
  QElapsedTimer clock;
  clock.start();
  batch.Start(targets, [bytes] { return std::make_unique<BytesReader>(bytes); });
  while (!listener.over && clock.elapsed() < 300000) platform.event_loop.WaitForEvents();
  BatchRun run;
  run.total_ms = clock.nsecsElapsed() / 1e6;
  run.shortest_handover_gap_ms = listener.shortest_gap;
  for (const lanthorn::FirmwareBatchRow& row : batch.rows()) {
    run.results[lanthorn::MacKeyText(row.target.record.Mac)] = row.result;
  }
  return run;
}

// The engine without a window: a search, one 64 KiB upload alone, then `count` at once to
// as many modules; prints both times, their ratio and each module's gaps between chunks.
int ManyAtOnce(int count) {
  QTemporaryDir dir;
  QByteArray image(kFileSize, '\0');
  for (int i = 0; i < kFileSize; ++i) image[i] = static_cast<char>(i * 31 + i / 256);
  std::vector<int> hosts;
  QJsonArray modules;
  for (int i = 0; i < count; ++i) {
    hosts.push_back(10 + i);
    modules.append(FleetModule(10 + i));
  }
  const QString scenario = dir.filePath("fleet.json");
  {
    QFile file(scenario);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(QJsonDocument(QJsonObject{{"modules", modules}}).toJson());
  }
  QProcess boardsim;
  QByteArray output;
  if (!StartFleet(boardsim, output, scenario, hosts)) {
    std::fprintf(stderr,
                 "boardsim did not start (run me through scripts/private-lan.sh --fleet)\n");
    return 1;
  }

  QTemporaryDir settings;
  lanthorn::QtPlatform qt(settings.path());
  lanthorn::Platform& platform = qt.platform();
  lanthorn::ConfigChannel channel(platform.sockets, platform.interfaces, platform.diagnostics);
  channel.Bind();
  struct Found : lanthorn::DiscoveryListener {
    void OnBoardFound(const lanthorn::ConfigArrival& answer) override { boards.push_back(answer); }
    void OnDiscoveryEnded(bool) override { ended = true; }
    std::vector<lanthorn::ConfigArrival> boards;
    bool ended = false;
  } found;
  lanthorn::Discovery discovery(channel, platform.event_loop, found);
  discovery.Start({lanthorn::kDiscoveryWaitMs, true});
  while (!found.ended) platform.event_loop.WaitForEvents();
  if (found.boards.size() != static_cast<std::size_t>(count)) {
    std::fprintf(stderr, "%zu modules answered, not %d\n", found.boards.size(), count);
    return 1;
  }
  std::vector<lanthorn::FirmwareTarget> targets;
  for (const lanthorn::ConfigArrival& board : found.boards) {
    const lanthorn::BoardConfig record = lanthorn::BoardConfig::Decode(board.record);
    targets.push_back({record, lanthorn::AddressText(record.LocalIp), std::nullopt});
  }

  const BatchRun alone = RunBatch(platform, channel, {targets.front()}, image);
  const BatchRun many = RunBatch(platform, channel, targets, image);
  boardsim.waitForReadyRead(500);
  output += boardsim.readAllStandardOutput();

  // boardsim notes each module's stream: "MAC: length at t ms", "MAC: chunk k at t ms"; the
  // module that went alone first has its second stream last.
  const QRegularExpression length_line(QStringLiteral("^(.+): length at ([0-9.]+) ms$"));
  const QRegularExpression chunk_line(QStringLiteral("^(.+): chunk ([0-9]+) at ([0-9.]+) ms$"));
  std::map<std::string, double> length_at;
  std::map<std::string, std::vector<double>> chunk_at;
  for (const QByteArray& raw : output.split('\n')) {
    const QString line = QString::fromUtf8(raw);
    if (auto m = length_line.match(line); m.hasMatch()) {
      const std::string mac = m.captured(1).toStdString();
      length_at[mac] = m.captured(2).toDouble();
      chunk_at[mac].clear();
    }
    if (auto m = chunk_line.match(line); m.hasMatch()) {
      chunk_at[m.captured(1).toStdString()].push_back(m.captured(3).toDouble());
    }
  }
  int status = 0;
  for (const auto& [mac, result] : many.results) {
    const std::vector<double>& chunks = chunk_at[mac];
    std::printf("%s: %s\n", mac.c_str(), result.c_str());
    PrintGaps(mac.c_str(), chunks, length_at[mac]);
    if (result != lanthorn::kCompleteUploading || chunks.size() != kFileSize / kChunk) status = 1;
  }
  if (alone.results.begin()->second != lanthorn::kCompleteUploading) status = 1;
  // The pace is the sender's: a chunk that arrives late makes the module see the next gap
  // a little short, though it was handed over 500 ms after the one before.
  std::printf(
      "one 64 KiB upload alone: %.1f ms; %d at once: %.1f ms; ratio %.3f (target <= 1.2); "
      "shortest gap between two hand-overs to one module: %.3f ms (alone %.3f ms)\n",
      alone.total_ms, count, many.total_ms, many.total_ms / alone.total_ms,
      many.shortest_handover_gap_ms, alone.shortest_handover_gap_ms);
  if (many.shortest_handover_gap_ms < kNominalGapMs) status = 1;
  boardsim.kill();
  boardsim.waitForFinished(3000);
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc > 2 && QLatin1String(argv[1]) == QLatin1String("--many")) {
    return ManyAtOnce(std::clamp(std::atoi(argv[2]), 1, 200));
  }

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
