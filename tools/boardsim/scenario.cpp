#include "scenario.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <cmath>
#include <set>

namespace lanthorn {
namespace {

constexpr char kFaultNames[] =
    "no-find, duplicate[=K], malformed, short, no-setc, setc-other-mac, refuse-firmware, "
    "break-firmware=K, close-firmware=K, stall-firmware=K";

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool IsHexDigit(QChar c) {
  return IsDigit(c) || (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'));
}

std::optional<qint64> IntegerValue(const QJsonValue& value) {
  if (value.isDouble()) {
    const double number = value.toDouble();
    if (std::floor(number) != number || std::fabs(number) > 1e15) return std::nullopt;
    return static_cast<qint64>(number);
  }
  if (value.isString()) {
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok, 0);
    if (ok) return number;
  }
  return std::nullopt;
}

std::optional<Address> ParseAddress(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return std::nullopt;
  Address address{};
  for (int i = 0; i < 4; ++i) {
    const QString& part = parts[i];
    if (part.isEmpty() || part.size() > 3) return std::nullopt;
    for (QChar c : part) {
      if (!IsDigit(c)) return std::nullopt;
    }
    const int octet = part.toInt();
    if (octet > 255) return std::nullopt;
    address[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(octet);
  }
  return address;
}

std::optional<std::uint8_t> ByteValue(const QJsonValue& value) {
  const std::optional<qint64> number = IntegerValue(value);
  if (!number || *number < 0 || *number > 255) return std::nullopt;
  return static_cast<std::uint8_t>(*number);
}

template <auto kMember>
QString SetByte(BoardConfig& record, const QJsonValue& value) {
  const std::optional<std::uint8_t> byte = ByteValue(value);
  if (!byte) return QStringLiteral("expects a number 0..255");
  record.*kMember = *byte;
  return {};
}

template <auto kMember>
QString SetWord(BoardConfig& record, const QJsonValue& value) {
  const std::optional<qint64> number = IntegerValue(value);
  if (!number || *number < 0 || *number > 65535) return QStringLiteral("expects a number 0..65535");
  record.*kMember = static_cast<std::uint16_t>(*number);
  return {};
}

template <auto kMember>
QString SetAddress(BoardConfig& record, const QJsonValue& value) {
  const std::optional<Address> address = ParseAddress(value.toString());
  if (!value.isString() || !address) return QStringLiteral("expects an address like \"10.77.0.2\"");
  record.*kMember = *address;
  return {};
}

QString SetMac(BoardConfig& record, const QJsonValue& value) {
  const std::optional<MacBytes> mac = ParseMac(value.toString());
  if (!value.isString() || !mac) return QStringLiteral("expects a MAC like \"0A:1B:2C:03:40:FF\"");
  record.Mac = *mac;
  return {};
}

QString SetFirmwareVersion(BoardConfig& record, const QJsonValue& value) {
  constexpr QLatin1String kExpected("expects \"major.minor\" or [major, minor], each 0..255");
  QJsonArray parts;
  if (value.isString()) {
    const QStringList texts = value.toString().split(QLatin1Char('.'));
    if (texts.size() != 2) return QString(kExpected);
    for (const QString& text : texts) {
      bool ok = false;
      const int number = text.toInt(&ok);
      if (!ok) return QString(kExpected);
      parts.append(number);
    }
  } else if (value.isArray()) {
    parts = value.toArray();
  }
  if (parts.size() != 2) return QString(kExpected);
  for (int i = 0; i < 2; ++i) {
    const std::optional<std::uint8_t> byte = ByteValue(parts[i]);
    if (!byte) return QString(kExpected);
    record.FirmwareVersion[static_cast<std::size_t>(i)] = *byte;
  }
  return {};
}

QString SetServerDomain(BoardConfig& record, const QJsonValue& value) {
  if (!value.isString()) return QStringLiteral("expects a text");
  const Bytes name = EncodeWindows1252(value.toString().toStdString());
  if (name.size() > kDomainSize) return QStringLiteral("is longer than 32 bytes");
  record.ServerDomain.fill(0);
  std::copy(name.begin(), name.end(), record.ServerDomain.begin());
  return {};
}

QString SetTrailer(BoardConfig& record, const QJsonValue& value) {
  constexpr QLatin1String kExpected("expects three numbers 0..255");
  const QJsonArray parts = value.toArray();
  if (!value.isArray() || parts.size() != 3) return QString(kExpected);
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::uint8_t> byte = ByteValue(parts[i]);
    if (!byte) return QString(kExpected);
    record.Trailer[static_cast<std::size_t>(i)] = *byte;
  }
  return {};
}

using FieldSetter = QString (*)(BoardConfig&, const QJsonValue&);

struct RecordField {
  const char* name;
  FieldSetter set;
};

constexpr RecordField kRecordFields[] = {
    {"Mac", SetMac},
    {"OpMode", SetByte<&BoardConfig::OpMode>},
    {"LocalIp", SetAddress<&BoardConfig::LocalIp>},
    {"SubnetMask", SetAddress<&BoardConfig::SubnetMask>},
    {"Gateway", SetAddress<&BoardConfig::Gateway>},
    {"LocalPort", SetWord<&BoardConfig::LocalPort>},
    {"ServerIp", SetAddress<&BoardConfig::ServerIp>},
    {"ServerPort", SetWord<&BoardConfig::ServerPort>},
    {"BaudCode", SetByte<&BoardConfig::BaudCode>},
    {"DataBits", SetByte<&BoardConfig::DataBits>},
    {"Parity", SetByte<&BoardConfig::Parity>},
    {"StopBits", SetByte<&BoardConfig::StopBits>},
    {"FlowControl", SetByte<&BoardConfig::FlowControl>},
    {"PackingChar", SetByte<&BoardConfig::PackingChar>},
    {"PackingSize", SetWord<&BoardConfig::PackingSize>},
    {"PackingTime", SetWord<&BoardConfig::PackingTime>},
    {"IdleTime", SetWord<&BoardConfig::IdleTime>},
    {"DebugOff", SetByte<&BoardConfig::DebugOff>},
    {"FirmwareVersion", SetFirmwareVersion},
    {"DhcpEnabled", SetByte<&BoardConfig::DhcpEnabled>},
    {"UdpMode", SetByte<&BoardConfig::UdpMode>},
    {"Connected", SetByte<&BoardConfig::Connected>},
    {"DnsEnabled", SetByte<&BoardConfig::DnsEnabled>},
    {"DnsServerIp", SetAddress<&BoardConfig::DnsServerIp>},
    {"ServerDomain", SetServerDomain},
    {"SaveMarker", SetByte<&BoardConfig::SaveMarker>},
    {"Trailer", SetTrailer},
};

struct BehaviourKey {
  const char* name;
  BehaviourValue which;
};

constexpr BehaviourKey kBehaviourKeys[] = {
    {"findDelay", BehaviourValue::kFindDelay},
    {"setcDelay", BehaviourValue::kSetcDelay},
    {"answerSize", BehaviourValue::kAnswerSize},
};

QString ApplyKey(SimModule& module, const QString& key, const QJsonValue& value) {
  if (key == QLatin1String("faults")) {
    if (!value.isArray()) return QStringLiteral("expects a list of fault texts");
    const QJsonArray faults = value.toArray();
    for (const auto& fault : faults) {
      if (!fault.isString()) return QStringLiteral("expects a list of fault texts");
      QString problem = ApplyFault(module.behaviour, fault.toString());
      if (!problem.isEmpty()) return problem;
    }
    return {};
  }
  for (const BehaviourKey& entry : kBehaviourKeys) {
    if (key != QLatin1String(entry.name)) continue;
    const std::optional<qint64> number = IntegerValue(value);
    if (!number) return QStringLiteral("expects a number");
    return SetBehaviourValue(module.behaviour, entry.which, *number);
  }
  for (const RecordField& field : kRecordFields) {
    if (key == QLatin1String(field.name)) return field.set(module.record, value);
  }
  return QStringLiteral("is not a record field nor a behaviour key");
}

QString ApplyObject(SimModule& module, const QJsonObject& object) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString problem = ApplyKey(module, it.key(), it.value());
    if (!problem.isEmpty()) return QStringLiteral("\"%1\" %2").arg(it.key(), problem);
  }
  return {};
}

// Moves the modules named by "order" to the front, in that order.
QString Reorder(const QJsonValue& order, std::vector<SimModule>* modules) {
  if (!order.isArray()) return QStringLiteral("\"order\" expects a list of MAC texts");
  std::vector<SimModule> ordered;
  std::set<std::size_t> taken;
  const QJsonArray entries = order.toArray();
  for (const auto& entry : entries) {
    const std::optional<MacBytes> mac = ParseMac(entry.toString());
    if (!entry.isString() || !mac) return QStringLiteral("\"order\" expects a list of MAC texts");
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < modules->size(); ++i) {
      if ((*modules)[i].record.Mac != *mac) continue;
      if (found)
        return QStringLiteral("\"order\": %1 names more than one module").arg(entry.toString());
      found = i;
    }
    if (!found) return QStringLiteral("\"order\": no module has MAC %1").arg(entry.toString());
    if (!taken.insert(*found).second) {
      return QStringLiteral("\"order\": %1 is named twice").arg(entry.toString());
    }
    ordered.push_back((*modules)[*found]);
  }
  for (std::size_t i = 0; i < modules->size(); ++i) {
    if (!taken.count(i)) ordered.push_back((*modules)[i]);
  }
  *modules = std::move(ordered);
  return {};
}

}  // namespace

BoardConfig DefaultRecord(int index) {
  BoardConfig record;
  record.Mac = {0x02,
                0x00,
                0x00,
                static_cast<std::uint8_t>(index >> 16),
                static_cast<std::uint8_t>(index >> 8),
                static_cast<std::uint8_t>(index)};
  record.OpMode = 2;
  const int host = index - 1;
  record.LocalIp = {10, 77, static_cast<std::uint8_t>(host / 254),
                    static_cast<std::uint8_t>(host % 254 + 1)};
  record.SubnetMask = {255, 255, 255, 0};
  record.Gateway = {10, 77, 0, 1};
  record.LocalPort = 4001;
  record.ServerIp = {10, 77, 0, 1};
  record.ServerPort = 4001;
  record.BaudCode = 0xFA;  // 19200
  record.DataBits = 8;
  record.Parity = 0;
  record.StopBits = 1;
  record.FlowControl = 0;
  record.PackingChar = 0x0D;
  record.PackingSize = 64;
  record.PackingTime = 100;
  record.IdleTime = 0;
  record.DebugOff = 1;
  record.FirmwareVersion = {1, 5};
  return record;
}

std::vector<SimModule> DefaultModules(int count) {
  std::vector<SimModule> modules;
  modules.reserve(static_cast<std::size_t>(count));
  for (int index = 1; index <= count; ++index) modules.push_back({DefaultRecord(index), {}});
  return modules;
}

QString SetBehaviourValue(ModuleBehaviour& behaviour, BehaviourValue which, qint64 value) {
  switch (which) {
    case BehaviourValue::kFindDelay:
    case BehaviourValue::kSetcDelay:
      if (value < 0 || value > kMaxDelayMs) {
        return QStringLiteral("delay must be 0..%1 ms").arg(kMaxDelayMs);
      }
      (which == BehaviourValue::kFindDelay ? behaviour.find_delay_ms : behaviour.setc_delay_ms) =
          static_cast<int>(value);
      return {};
    case BehaviourValue::kAnswerSize:
      if (value < kMinAnswerSize || value > kMaxAnswerSize) {
        return QStringLiteral("answer size must be %1..%2 bytes")
            .arg(kMinAnswerSize)
            .arg(kMaxAnswerSize);
      }
      behaviour.answer_size = static_cast<int>(value);
      return {};
  }
  return QStringLiteral("unknown setting");
}

QString ApplyFault(ModuleBehaviour& behaviour, const QString& fault) {
  const qsizetype equals = fault.indexOf(QLatin1Char('='));
  const QString name = fault.left(equals).trimmed();
  const bool has_value = equals >= 0;
  bool ok = false;
  const qint64 value = has_value ? fault.mid(equals + 1).trimmed().toLongLong(&ok) : 0;
  if (has_value && (!ok || value < 0)) {
    return QStringLiteral("fault \"%1\": the value must be a whole number >= 0").arg(fault);
  }

  const std::pair<const char*, bool*> flags[] = {
      {"no-find", &behaviour.no_find},
      {"malformed", &behaviour.malformed},
      {"short", &behaviour.short_answer},
      {"no-setc", &behaviour.no_setc},
      {"setc-other-mac", &behaviour.setc_other_mac},
      {"refuse-firmware", &behaviour.refuse_firmware},
  };
  for (const auto& [flag_name, flag] : flags) {
    if (name != QLatin1String(flag_name)) continue;
    if (has_value) return QStringLiteral("fault \"%1\" takes no value").arg(name);
    *flag = true;
    return {};
  }
  if (name == QLatin1String("duplicate")) {
    const qint64 copies = has_value ? value : 2;
    if (copies < 2 || copies > kMaxAnswerCopies) {
      return QStringLiteral("fault \"duplicate\": copies must be 2..%1").arg(kMaxAnswerCopies);
    }
    behaviour.answer_copies = static_cast<int>(copies);
    return {};
  }
  const std::pair<const char*, std::optional<qint64>*> cuts[] = {
      {"break-firmware", &behaviour.break_firmware_after},
      {"close-firmware", &behaviour.close_firmware_after},
      {"stall-firmware", &behaviour.stall_firmware_after},
  };
  for (const auto& [cut_name, cut] : cuts) {
    if (name != QLatin1String(cut_name)) continue;
    if (!has_value) return QStringLiteral("fault \"%1\" needs =BYTES").arg(name);
    *cut = value;
    return {};
  }
  return QStringLiteral("unknown fault \"%1\" (known: %2)").arg(name, QLatin1String(kFaultNames));
}

std::optional<MacBytes> ParseMac(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(':'));
  if (parts.size() != 6) return std::nullopt;
  MacBytes mac{};
  for (int i = 0; i < 6; ++i) {
    const QString& part = parts[i];
    if (part.size() != 2 || !IsHexDigit(part[0]) || !IsHexDigit(part[1])) return std::nullopt;
    mac[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(part.toUInt(nullptr, 16));
  }
  return mac;
}

bool LoadScenario(const QByteArray& json, std::vector<SimModule>* modules, QString* error) {
  QJsonParseError parse_error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parse_error);
  if (document.isNull()) {
    *error = QStringLiteral("scenario: %1 at offset %2")
                 .arg(parse_error.errorString())
                 .arg(parse_error.offset);
    return false;
  }
  QJsonObject top;
  if (document.isArray()) {
    top.insert(QStringLiteral("modules"), document.array());
  } else {
    top = document.object();
  }
  for (auto it = top.begin(); it != top.end(); ++it) {
    if (it.key() != QLatin1String("defaults") && it.key() != QLatin1String("modules") &&
        it.key() != QLatin1String("order")) {
      *error = QStringLiteral("scenario: unknown key \"%1\" (known: defaults, modules, order)")
                   .arg(it.key());
      return false;
    }
  }
  const QJsonValue defaults = top.value(QLatin1String("defaults"));
  if (!defaults.isUndefined() && !defaults.isObject()) {
    *error = QStringLiteral("scenario: \"defaults\" expects an object");
    return false;
  }
  const QJsonArray list = top.value(QLatin1String("modules")).toArray();
  if (list.isEmpty() || list.size() > kMaxModules) {
    *error =
        QStringLiteral("scenario: \"modules\" expects a list of 1..%1 objects").arg(kMaxModules);
    return false;
  }

  std::vector<SimModule> loaded;
  for (int i = 0; i < list.size(); ++i) {
    SimModule module{DefaultRecord(i + 1), {}};
    const QString where = QStringLiteral("scenario module %1: ").arg(i + 1);
    if (!list[i].isObject()) {
      *error = where + QStringLiteral("expects an object");
      return false;
    }
    QString problem = ApplyObject(module, defaults.toObject());
    if (!problem.isEmpty()) {
      *error = QStringLiteral("scenario defaults: ") + problem;
      return false;
    }
    problem = ApplyObject(module, list[i].toObject());
    if (!problem.isEmpty()) {
      *error = where + problem;
      return false;
    }
    loaded.push_back(module);
  }
  if (top.contains(QLatin1String("order"))) {
    const QString problem = Reorder(top.value(QLatin1String("order")), &loaded);
    if (!problem.isEmpty()) {
      *error = QStringLiteral("scenario: ") + problem;
      return false;
    }
  }
  *modules = std::move(loaded);
  return true;
}

}  // namespace lanthorn
