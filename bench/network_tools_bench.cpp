// The network tools at scale, on the private LAN: the server scan of the LAN's own /24 with
// three listening hosts and every other host absent (their connects go unanswered), timed
// beside nmap's connect scan of the same /24 in the same run, for one port and for five;
// then a burst of distinct WiFi announcements from another process, timed to the last entry.
// The set-up (listening addresses, nmap) is made by scripts/bench-network-tools.sh.
//
//   scripts/bench-network-tools.sh [--announcements N]

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "ui/configurator.h"

namespace {

constexpr char kPrefix[] = "10.77.0.";
const char* const kListeningHosts[] = {"10.77.0.20", "10.77.0.120", "10.77.0.220"};
const int kScanPorts[] = {80, 8000, 8001, 8002, 8080};

int CountLines(const std::string& text) {
  int lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos;
       at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

// Milliseconds nmap takes for a connect scan of the /24 on these ports; -1 if it fails.
double TimeNmap(const QString& ports, int* open_found) {
  const QString nmap = QStandardPaths::findExecutable("nmap");
  if (nmap.isEmpty()) return -1;
  QProcess process;
  QElapsedTimer clock;
  clock.start();
  process.start(nmap,
                {"-sT", "-Pn", "-n", "-p", ports, "--open", "-oG", "-", QString(kPrefix) + "0/24"});
  if (!process.waitForFinished(600000) || process.exitCode() != 0) return -1;
  const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  *open_found = static_cast<int>(process.readAllStandardOutput().count("/open/"));
  return ms;
}

void BenchScan(lanthorn::frmNMCConf& model, int port_count) {
  lanthorn::ServerScan& scan = model.server_scan;
  for (std::size_t i = 0; i < scan.Check1.size(); ++i) {
    scan.Check1[i]->SetValue(static_cast<int>(i) < port_count ? 1 : 0);
  }
  scan.Text3_0.SetText(std::string(kPrefix) + "1");
  scan.ScanAddress = scan.Text3_0.text();
  QElapsedTimer clock;
  clock.start();
  scan.Command6.click();  // returns when the scan has ended
  const double ours = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  QStringList ports;
  for (int i = 0; i < port_count; ++i) ports << QString::number(kScanPorts[i]);
  int nmap_open = 0;
  const double nmap = TimeNmap(ports.join(','), &nmap_open);
  std::printf(
      "scan of %s0/24, %d port(s): listed %d, scan %.0f ms; nmap -sT found %d open, %.0f ms",
      kPrefix, port_count, CountLines(scan.Text1.text()), ours, nmap_open, nmap);
  if (nmap > 0) std::printf("; ratio %.2fx nmap", ours / nmap);
  std::printf("\n%s", scan.Text1.text().c_str());
  std::fflush(stdout);
}

void BenchAnnouncements(lanthorn::frmNMCConf& model, int count) {
  lanthorn::WifiListener& listener = model.wifi_listener;
  listener.Command5.click();
  QProcess sender;
  QElapsedTimer clock;
  sender.start(QCoreApplication::applicationFilePath(),
               {"--send-announcements", QString::number(count)});
  clock.start();
  while (CountLines(listener.Text2.text()) < count && clock.elapsed() < 30000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  sender.waitForFinished(5000);
  // Each entry once: the lines are all different.
  const std::string& text = listener.Text2.text();
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  std::sort(lines.begin(), lines.end());
  const bool each_once = std::adjacent_find(lines.begin(), lines.end()) == lines.end();
  std::printf(
      "announcements: %d sent twice each, %zu listed, each once: %s, %.0f ms from the "
      "sender's start to the last entry\n",
      count, lines.size(), each_once ? "yes" : "no", ms);
}

// The sender: every announcement twice, as modules repeat themselves, all at once.
int SendAnnouncements(int count) {
  QUdpSocket socket;
  socket.bind(QHostAddress(QString(kPrefix) + "20"), 0);
  for (int round = 0; round < 2; ++round) {
    for (int i = 1; i <= count; ++i) {
      QByteArray datagram(20, 'A');
      datagram[8] = static_cast<char>(i >> 8);
      datagram[9] = static_cast<char>(i & 0xFF);
      socket.writeDatagram(datagram, QHostAddress(QString(kPrefix) + "1"), 55555);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption announcements("announcements", "Announcements in the burst.", "N", "5000");
  QCommandLineOption send("send-announcements", "Be the sender of N announcements.", "N");
  parser.addOptions({announcements, send});
  parser.process(application);
  if (parser.isSet(send)) return SendAnnouncements(parser.value(send).toInt());
  if (qgetenv("LANTHORN_PRIVATE_LAN") != "ready") {
    std::fprintf(stderr, "run through scripts/bench-network-tools.sh (private LAN only)\n");
    return 2;
  }

  std::vector<std::unique_ptr<QTcpServer>> servers;
  for (const char* host : kListeningHosts) {
    for (int port : kScanPorts) {
      auto server = std::make_unique<QTcpServer>();
      if (!server->listen(QHostAddress(QString(host)), static_cast<quint16>(port))) {
        std::fprintf(stderr, "cannot listen on %s:%d (is the address on lan0?)\n", host, port);
        return 1;
      }
      servers.push_back(std::move(server));
    }
  }
  QTemporaryDir settings;
  lanthorn::ui::Configurator configurator(settings.path());
  configurator.start();
  BenchScan(configurator.model(), 1);
  BenchScan(configurator.model(), 5);
  BenchAnnouncements(configurator.model(), parser.value(announcements).toInt());
  return 0;
}
