#include "boardsim_fleet.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "scenario.h"

namespace lanthorn::testing {
namespace {

// Lines of a stream's end, after the "MAC: " of its module.
const char* const kResultStarts[] = {"firmware ok ", "firmware failed: ", "firmware broken after ",
                                     "firmware closed after "};

QString WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(content);
  return path;
}

QString FileMac(const TestRecord& module) { return MacOf(module).replace(QLatin1Char(':'), '-'); }

}  // namespace

TestRecord FleetRecord(std::uint8_t host) {
  TestRecord record = TestRecord::WithMac(host);
  record.local_ip = {10, 77, 0, host};
  return record;
}

BoardsimFleet::BoardsimFleet(const std::vector<FleetModule>& modules,
                             const QStringList& arguments) {
  QJsonArray scenario;
  QStringList addresses;
  QStringList options = {QStringLiteral("--own-addresses"), QStringLiteral("--firmware-dir"),
                         dir_.path()};
  for (const FleetModule& module : modules) {
    QJsonObject entry = ScenarioModule(module.record);
    if (!module.faults.isEmpty())
      entry[QStringLiteral("faults")] = QJsonArray::fromStringList(module.faults);
    scenario.append(entry);
    const QString address = AddressText(module.record.local_ip);
    if (!addresses.contains(address)) addresses << address;
    if (!module.firmware.isEmpty()) {
      const QString path = WriteFile(
          dir_.filePath(FileMac(module.record) + QStringLiteral(".expected")), module.firmware);
      options << QStringLiteral("--expect-firmware") << path + '@' + MacOf(module.record);
    }
  }
  const QString scenario_path =
      WriteFile(dir_.filePath(QStringLiteral("fleet.json")),
                QJsonDocument(QJsonObject{{"modules", scenario}}).toJson());
  options << QStringLiteral("--scenario") << scenario_path;
  boardsim_.StartOnFarSide(addresses, options + arguments);
  WaitFor(
      [this] { return boardsim_.ready() || boardsim_.process().state() == QProcess::NotRunning; });
}

QStringList BoardsimFleet::Log(const TestRecord& module) const {
  return boardsim_.lines().filter(MacOf(module));
}

QString BoardsimFleet::ResultLine(const TestRecord& module) const {
  const QString mac = MacOf(module);
  const QString prefix = mac + QStringLiteral(": ");
  const QString refused = QStringLiteral("firmware refused for %1 (fault)").arg(mac);
  for (const QString& line : boardsim_.lines()) {
    if (line == refused) return line;
    if (!line.startsWith(prefix)) continue;
    const QString rest = line.mid(prefix.size());
    for (const char* start : kResultStarts) {
      if (rest.startsWith(QLatin1String(start))) return rest;
    }
  }
  return {};
}

QString BoardsimFleet::WaitForResult(const TestRecord& module, int timeout_ms) {
  WaitFor([&] { return !ResultLine(module).isEmpty(); }, timeout_ms);
  return ResultLine(module);
}

QByteArray BoardsimFleet::Received(const TestRecord& module) const {
  QFile file(QDir(dir_.path()).filePath(FileMac(module) + QStringLiteral(".bin")));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace lanthorn::testing
