#include "scenario.h"

namespace lanthorn::testing {

QByteArray ToQt(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

QString MacOf(const TestRecord& record) { return QString::fromStdString(record.macText()); }

QString AddressText(const std::array<std::uint8_t, 4>& a) {
  return QStringLiteral("%1.%2.%3.%4").arg(int{a[0]}).arg(int{a[1]}).arg(int{a[2]}).arg(int{a[3]});
}

QJsonObject ScenarioModule(const TestRecord& r) {
  return QJsonObject{
      {"Mac", MacOf(r)},
      {"OpMode", r.opMode},
      {"LocalIp", AddressText(r.localIp)},
      {"SubnetMask", AddressText(r.subnet)},
      {"Gateway", AddressText(r.gateway)},
      {"LocalPort", r.localPort},
      {"ServerIp", AddressText(r.serverIp)},
      {"ServerPort", r.serverPort},
      {"BaudCode", QStringLiteral("0x%1").arg(int{r.baudCode}, 0, 16)},
      {"DataBits", r.dataBits},
      {"Parity", r.parity},
      {"StopBits", r.stopBits},
      {"FlowControl", r.flow},
      {"PackingChar", r.packingChar},
      {"PackingSize", r.packingSize},
      {"PackingTime", r.packingTime},
      {"IdleTime", r.idleTime},
      {"DebugOff", r.debugOff},
      {"FirmwareVersion", QStringLiteral("%1.%2").arg(int{r.version[0]}).arg(int{r.version[1]})},
      {"DhcpEnabled", r.dhcp},
      {"UdpMode", r.udpMode},
      {"Connected", r.connected},
      {"DnsEnabled", r.dns},
      {"DnsServerIp", AddressText(r.dnsServer)},
      {"ServerDomain", QString::fromStdString(r.domain)},
      {"SaveMarker", r.saveMarker},
      {"Trailer", QJsonArray{r.trailer[0], r.trailer[1], r.trailer[2]}},
  };
}

QJsonArray ScenarioModules(const std::vector<TestRecord>& records) {
  QJsonArray modules;
  for (const TestRecord& record : records) modules.append(ScenarioModule(record));
  return modules;
}

}  // namespace lanthorn::testing
