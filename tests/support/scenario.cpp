#include "scenario.h"

namespace lanthorn::testing {

QByteArray ToQt(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

QString MacOf(const TestRecord& record) { return QString::fromStdString(record.MacText()); }

QString AddressText(const std::array<std::uint8_t, 4>& a) {
  return QStringLiteral("%1.%2.%3.%4").arg(int{a[0]}).arg(int{a[1]}).arg(int{a[2]}).arg(int{a[3]});
}

QJsonObject ScenarioModule(const TestRecord& r) {
  return QJsonObject{
      {"Mac", MacOf(r)},
      {"OpMode", r.op_mode},
      {"LocalIp", AddressText(r.local_ip)},
      {"SubnetMask", AddressText(r.subnet)},
      {"Gateway", AddressText(r.gateway)},
      {"LocalPort", r.local_port},
      {"ServerIp", AddressText(r.server_ip)},
      {"ServerPort", r.server_port},
      {"BaudCode", QStringLiteral("0x%1").arg(int{r.baud_code}, 0, 16)},
      {"DataBits", r.data_bits},
      {"Parity", r.parity},
      {"StopBits", r.stop_bits},
      {"FlowControl", r.flow},
      {"PackingChar", r.packing_char},
      {"PackingSize", r.packing_size},
      {"PackingTime", r.packing_time},
      {"IdleTime", r.idle_time},
      {"DebugOff", r.debug_off},
      {"FirmwareVersion", QStringLiteral("%1.%2").arg(int{r.version[0]}).arg(int{r.version[1]})},
      {"DhcpEnabled", r.dhcp},
      {"UdpMode", r.udp_mode},
      {"Connected", r.connected},
      {"DnsEnabled", r.dns},
      {"DnsServerIp", AddressText(r.dns_server)},
      {"ServerDomain", QString::fromStdString(r.domain)},
      {"SaveMarker", r.save_marker},
      {"Trailer", QJsonArray{r.trailer[0], r.trailer[1], r.trailer[2]}},
  };
}

QJsonArray ScenarioModules(const std::vector<TestRecord>& records) {
  QJsonArray modules;
  for (const TestRecord& record : records) modules.append(ScenarioModule(record));
  return modules;
}

}  // namespace lanthorn::testing
