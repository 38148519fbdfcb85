#include "e2e_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "ui/status_window_dialog.h"

namespace lanthorn::testing {

namespace {

QString AddressText(const std::array<std::uint8_t, 4>& a) {
  return QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
}

}  // namespace

bool WaitFor(const std::function<bool()>& done, int timeout_ms) {
  return QTest::qWaitFor(done, timeout_ms);
}

QJsonObject ScenarioModule(const TestRecord& r) {
  QJsonObject m;
  m["Mac"] = QString::fromStdString(r.macText());
  m["OpMode"] = r.opMode;
  m["LocalIp"] = AddressText(r.localIp);
  m["SubnetMask"] = AddressText(r.subnet);
  m["Gateway"] = AddressText(r.gateway);
  m["LocalPort"] = r.localPort;
  m["ServerIp"] = AddressText(r.serverIp);
  m["ServerPort"] = r.serverPort;
  m["BaudCode"] = r.baudCode;
  m["DataBits"] = r.dataBits;
  m["Parity"] = r.parity;
  m["StopBits"] = r.stopBits;
  m["FlowControl"] = r.flow;
  m["PackingChar"] = r.packingChar;
  m["PackingSize"] = r.packingSize;
  m["PackingTime"] = r.packingTime;
  m["IdleTime"] = r.idleTime;
  m["DebugOff"] = r.debugOff;
  m["FirmwareVersion"] = QJsonArray{r.version[0], r.version[1]};
  m["DhcpEnabled"] = r.dhcp;
  m["UdpMode"] = r.udpMode;
  m["Connected"] = r.connected;
  m["DnsEnabled"] = r.dns;
  m["DnsServerIp"] = AddressText(r.dnsServer);
  m["ServerDomain"] = QString::fromStdString(r.domain);
  return m;
}

Boardsim::Boardsim(const std::vector<TestRecord>& modules, const QStringList& arguments) {
  QJsonArray list;
  for (const TestRecord& record : modules) list.append(ScenarioModule(record));
  const QString path = dir_.filePath("scenario.json");
  QFile file(path);
  if (file.open(QIODevice::WriteOnly))
    file.write(QJsonDocument(QJsonObject{{"modules", list}}).toJson());
  file.close();
  start(QStringList{"--scenario", path} + arguments);
}

Boardsim::Boardsim(const QStringList& arguments) { start(arguments); }

void Boardsim::start(const QStringList& arguments) {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
    pending_ += process_.readAllStandardOutput();
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
      const QString line = QString::fromUtf8(pending_.left(end));
      pending_.remove(0, end + 1);
      lines_ << line;
      if (line == QLatin1String("ready")) ready_ = true;
    }
  });
  process_.start(QStringLiteral(BOARDSIM_PATH), arguments);
  WaitFor([this] { return ready_ || process_.state() == QProcess::NotRunning; });
}

Boardsim::~Boardsim() {
  process_.kill();
  process_.waitForFinished(3000);
}

std::optional<Bytes> Boardsim::hexAfter(const QString& line_start) const {
  for (const QString& line : lines_) {
    if (!line.startsWith(line_start)) continue;
    const QByteArray raw = QByteArray::fromHex(line.section(QStringLiteral(": "), -1).toLatin1());
    return Bytes(raw.begin(), raw.end());
  }
  return std::nullopt;
}

int Boardsim::countLinesStartingWith(const QString& start) const {
  int count = 0;
  for (const QString& line : lines_) count += line.startsWith(start) ? 1 : 0;
  return count;
}

ModalDriver::ModalDriver() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  timer_.start(20);
}

void ModalDriver::poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen.push_back({"message", box->windowTitle(), box->text(), box->grab().toImage()});
    box->accept();
    return;
  }
  if (modal->objectName() != QLatin1String("frmState")) return;
  auto* close = modal->findChild<QPushButton*>("cmdOK");
  if (close == nullptr || close->isHidden()) return;
  seen.push_back({"status", modal->windowTitle(), modal->findChild<QLabel*>("lblTxt")->text(),
                  modal->grab().toImage()});
  QTest::mouseClick(close, Qt::LeftButton);
}

RunningApp::RunningApp() : configurator_(settings_dir_.path()) {
  configurator_.start();
  if (!QTest::qWaitForWindowExposed(&view())) ADD_FAILURE() << "main window not exposed";
}

void RunningApp::click(const char* name) {
  auto* button = widget<QPushButton>(name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

QImage RunningApp::screenshot() { return view().grab().toImage(); }

void KeepScreenshot(const QImage& image, const QString& name) {
  QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
  image.save(QStringLiteral(SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

}  // namespace lanthorn::testing
