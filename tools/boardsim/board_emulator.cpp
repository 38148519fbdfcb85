#include "board_emulator.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QStringList>
#include <QTcpSocket>
#include <span>

#include "event_log.h"

namespace lanthorn {
namespace {

constexpr qsizetype kTagSize = 4;
constexpr qsizetype kFindSize = kTagSize;
constexpr qsizetype kRequestSize = kTagSize + static_cast<qsizetype>(kRecordSize);
constexpr qsizetype kShortAnswerSize = kMinAnswerSize - 1;
constexpr char kPadding = '\xA5';

constexpr char kFind[] = "FIND";
constexpr char kSett[] = "SETT";
constexpr char kFirs[] = "FIRS";

QString MacText(const MacBytes& mac) { return QString::fromStdString(MacKeyText(mac)); }

quint32 AddressValue(const Address& address) {
  return quint32{address[0]} << 24 | quint32{address[1]} << 16 | quint32{address[2]} << 8 |
         address[3];
}

MacBytes MacOf(const QByteArray& message) {
  MacBytes mac{};
  for (std::size_t i = 0; i < mac.size(); ++i) {
    mac[i] = static_cast<std::uint8_t>(message[kTagSize + static_cast<qsizetype>(i)]);
  }
  return mac;
}

QString BehaviourText(const ModuleBehaviour& behaviour) {
  QStringList parts;
  const ModuleBehaviour plain;
  if (behaviour.find_delay_ms != plain.find_delay_ms) {
    parts << QStringLiteral("findDelay %1").arg(behaviour.find_delay_ms);
  }
  if (behaviour.setc_delay_ms != plain.setc_delay_ms) {
    parts << QStringLiteral("setcDelay %1").arg(behaviour.setc_delay_ms);
  }
  if (behaviour.answer_size != plain.answer_size) {
    parts << QStringLiteral("answerSize %1").arg(behaviour.answer_size);
  }
  if (behaviour.answer_copies > 1)
    parts << QStringLiteral("duplicate=%1").arg(behaviour.answer_copies);
  const std::pair<bool, const char*> flags[] = {
      {behaviour.no_find, "no-find"},
      {behaviour.malformed, "malformed"},
      {behaviour.short_answer, "short"},
      {behaviour.no_setc, "no-setc"},
      {behaviour.setc_other_mac, "setc-other-mac"},
      {behaviour.refuse_firmware, "refuse-firmware"},
  };
  for (const auto& [set, name] : flags) {
    if (set) parts << QLatin1String(name);
  }
  if (behaviour.break_firmware_after) {
    parts << QStringLiteral("break-firmware=%1").arg(*behaviour.break_firmware_after);
  }
  if (behaviour.stall_firmware_after) {
    parts << QStringLiteral("stall-firmware=%1").arg(*behaviour.stall_firmware_after);
  }
  if (behaviour.close_firmware_after) {
    parts << QStringLiteral("close-firmware=%1").arg(*behaviour.close_firmware_after);
  }
  return parts.join(QLatin1Char(' '));
}

}  // namespace

BoardEmulator::BoardEmulator(std::vector<SimModule> modules, const SimOptions& options,
                             std::vector<std::optional<ExpectedFirmware>> expected_firmware,
                             QObject* parent)
    : QObject(parent),
      modules_(std::move(modules)),
      options_(options),
      expected_firmware_(std::move(expected_firmware)) {
  expected_firmware_.resize(modules_.size());
  send_timer_.setSingleShot(true);
  send_timer_.setTimerType(Qt::PreciseTimer);
  connect(&send_timer_, &QTimer::timeout, this, &BoardEmulator::SendDue);
  connect(&udp_, &QUdpSocket::readyRead, this, [this] { ReadDatagrams(udp_); });
  // Modules that share an address share its port, as one host would.
  std::map<quint32, FirmwarePort*> by_address;
  for (const SimModule& module : modules_) {
    const quint32 key = options_.own_addresses ? AddressValue(module.record.LocalIp) : 0;
    FirmwarePort*& port = by_address[key];
    if (!port) {
      firmware_ports_.push_back(std::make_unique<FirmwarePort>());
      port = firmware_ports_.back().get();
      port->address = options_.own_addresses ? QHostAddress(key) : BindAddress();
      connect(&port->server, &QTcpServer::newConnection, this,
              [this, port] { AcceptFirmwareConnection(*port); });
    }
    port_of_module_.push_back(port);
    home_address_of_module_.push_back(key);
  }
  clock_.start();
}

BoardEmulator::~BoardEmulator() {
  // Sessions are children of this object, gone before the ports they point back to.
  for (const auto& port : firmware_ports_) {
    if (port->session) port->session->disconnect(this);
  }
}

bool BoardEmulator::Start(QString* error) {
  if (!options_.interface_name.isEmpty()) {
    const QNetworkInterface interface =
        QNetworkInterface::interfaceFromName(options_.interface_name);
    if (!interface.isValid()) {
      *error = QStringLiteral("no interface %1").arg(options_.interface_name);
      return false;
    }
    interface_index_ = interface.index();
  }
  if (options_.own_addresses && !CheckOwnAddresses(error)) return false;
  if (!udp_.bind(BindAddress(), options_.udp_port,
                 QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
    *error = QStringLiteral("cannot bind udp %1: %2")
                 .arg(EndpointText(BindAddress(), options_.udp_port), udp_.errorString());
    return false;
  }
  if (options_.own_addresses) {
    for (const SimModule& module : modules_) {
      std::unique_ptr<QUdpSocket>& socket = module_udp_[AddressValue(module.record.LocalIp)];
      if (socket) continue;
      socket = std::make_unique<QUdpSocket>();
      const QHostAddress address(AddressValue(module.record.LocalIp));
      if (!socket->bind(address, options_.udp_port,
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        *error = QStringLiteral("cannot bind udp %1: %2")
                     .arg(EndpointText(address, options_.udp_port), socket->errorString());
        return false;
      }
      // Requests sent to the module's own address arrive here.
      QUdpSocket* raw = socket.get();
      connect(raw, &QUdpSocket::readyRead, this, [this, raw] { ReadDatagrams(*raw); });
    }
  }
  for (const SimModule& module : modules_) {
    const QString behaviour = BehaviourText(module.behaviour);
    LogEvent(QStringLiteral("module %1 ip %2 firmware %3%4")
                 .arg(MacText(module.record.Mac),
                      QString::fromStdString(AddressText(module.record.LocalIp)),
                      QString::fromStdString(VersionText(module.record.FirmwareVersion)),
                      behaviour.isEmpty() ? QString() : QLatin1Char(' ') + behaviour));
  }
  LogEvent(ListeningText());
  return true;
}

QString BoardEmulator::ListeningText() const {
  QString where;
  if (options_.own_addresses) where = QStringLiteral(" on each module's address");
  if (!options_.interface_name.isEmpty())
    where = QStringLiteral(", interface ") + options_.interface_name;
  return QStringLiteral("listening udp %1, firmware tcp port %2%3")
      .arg(EndpointText(BindAddress(), options_.udp_port))
      .arg(options_.firmware_port)
      .arg(where);
}

bool BoardEmulator::CheckOwnAddresses(QString* error) const {
  const QList<QHostAddress> local = QNetworkInterface::allAddresses();
  for (const SimModule& module : modules_) {
    const QHostAddress address(AddressValue(module.record.LocalIp));
    if (!local.contains(address)) {
      *error = QStringLiteral(
                   "module %1: address %2 is not this host's (run boardsim through "
                   "scripts/private-lan.sh --far-side --address %2)")
                   .arg(MacText(module.record.Mac), address.toString());
      return false;
    }
  }
  return true;
}

QUdpSocket* BoardEmulator::AnswerSocket(const SimModule& module) {
  if (!options_.own_addresses) return &udp_;
  // The address it started on: a SETT that re-addresses it changes its record, not the
  // addresses of the far side's interfaces.
  const auto index = static_cast<std::size_t>(&module - modules_.data());
  return module_udp_.at(home_address_of_module_.at(index)).get();
}

void BoardEmulator::ReadDatagrams(QUdpSocket& socket) {
  while (socket.hasPendingDatagrams()) HandleDatagram(socket.receiveDatagram());
  SendDue();
}

void BoardEmulator::HandleDatagram(const QNetworkDatagram& datagram) {
  const QByteArray data = datagram.data();
  const QHostAddress sender = datagram.senderAddress();
  const quint16 port = static_cast<quint16>(datagram.senderPort());
  const QString from = EndpointText(sender, port);
  const QByteArray tag = data.left(kTagSize);

  QString reason;
  if (options_.loopback_only && !sender.isLoopback()) {
    reason = QStringLiteral("not from loopback");
  } else if (interface_index_ != 0 && datagram.interfaceIndex() != interface_index_) {
    // Another boardsim plays the modules of that network.
    return;
  } else if (tag == kFind && data.size() == kFindSize) {
    LogEvent(QStringLiteral("received FIND from %1").arg(from));
    AnswerFind(sender, port);
    return;
  } else if (tag == kSett && data.size() == kRequestSize) {
    ApplySett(data, sender, port);
    return;
  } else if (tag == kFirs && data.size() == kRequestSize) {
    ArmFirmware(data, sender, port);
    return;
  } else if (tag == kFind || tag == kSett || tag == kFirs) {
    reason = QStringLiteral("%1 of the wrong size, expected %2")
                 .arg(QString::fromLatin1(tag))
                 .arg(tag == kFind ? kFindSize : kRequestSize);
  } else {
    reason = QStringLiteral("unknown tag");
  }
  LogEvent(QStringLiteral("ignored %1 bytes from %2 (%3): %4")
               .arg(data.size())
               .arg(from, reason, HexText(data)));
}

void BoardEmulator::AnswerFind(const QHostAddress& sender, quint16 port) {
  const QHostAddress to = ReplyAddress(sender);
  const QString destination = EndpointText(to, port);
  qint64 slot = 0;
  for (const SimModule& module : modules_) {
    const ModuleBehaviour& behaviour = module.behaviour;
    const QString mac = MacText(module.record.Mac);
    if (behaviour.no_find) {
      LogEvent(QStringLiteral("no IMIN from %1 (fault)").arg(mac));
      continue;
    }
    const qint64 due =
        behaviour.find_delay_ms + (options_.answers_per_ms > 0 ? slot++ / options_.answers_per_ms
                                                               : slot++ * options_.answer_gap_ms);
    if (behaviour.malformed) {
      QByteArray noise(behaviour.answer_size, '\0');
      for (char& byte : noise) byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
      noise[0] = static_cast<char>(noise[0] | '\x80');  // never a valid tag
      Schedule(due, {noise, to, port,
                     QStringLiteral("malformed for %1 to %2 (%3 bytes): %4")
                         .arg(mac, destination)
                         .arg(noise.size())
                         .arg(HexText(noise)),
                     AnswerSocket(module)});
    }
    const QByteArray answer = Answer(module, "IMIN", module.record.Mac);
    if (behaviour.short_answer) {
      Schedule(due, {answer.left(kShortAnswerSize), to, port,
                     QStringLiteral("short IMIN %1 to %2 (%3 bytes)")
                         .arg(mac, destination)
                         .arg(kShortAnswerSize),
                     AnswerSocket(module)});
    }
    for (int copy = 0; copy < behaviour.answer_copies; ++copy) {
      Schedule(due,
               {answer, to, port,
                QStringLiteral("IMIN %1 to %2 (%3 bytes)").arg(mac, destination).arg(answer.size()),
                AnswerSocket(module)});
    }
  }
}

void BoardEmulator::ApplySett(const QByteArray& message, const QHostAddress& sender, quint16 port) {
  const MacBytes mac = MacOf(message);
  LogEvent(QStringLiteral("received SETT for %1 (%2 bytes) from %3: %4")
               .arg(MacText(mac))
               .arg(message.size())
               .arg(EndpointText(sender, port), HexText(message)));
  const std::vector<std::size_t> matches = ModulesWithMac(mac);
  if (matches.empty()) {
    LogEvent(QStringLiteral("ignored SETT for %1 (no such module)").arg(MacText(mac)));
    return;
  }
  const auto* record = reinterpret_cast<const std::uint8_t*>(message.constData() + kTagSize);
  const QHostAddress to = ReplyAddress(sender);
  for (const std::size_t index : matches) {
    SimModule& module = modules_[index];
    BoardConfig updated = BoardConfig::Decode(std::span(record, kRecordSize));
    updated.FirmwareVersion = module.record.FirmwareVersion;
    module.record = updated;
    LogEvent(QStringLiteral("stored SETT record for %1").arg(MacText(mac)));
    if (module.behaviour.no_setc) {
      LogEvent(QStringLiteral("no SETC for %1 (fault)").arg(MacText(mac)));
      continue;
    }
    MacBytes named = mac;
    QString note;
    if (module.behaviour.setc_other_mac) {
      named[5] = static_cast<std::uint8_t>(~named[5]);
      note = QStringLiteral(", fault: module %1").arg(MacText(mac));
    }
    const QByteArray answer = Answer(module, "SETC", named);
    Schedule(module.behaviour.setc_delay_ms, {answer, to, port,
                                              QStringLiteral("SETC %1 to %2 (%3 bytes%4)")
                                                  .arg(MacText(named), EndpointText(to, port))
                                                  .arg(answer.size())
                                                  .arg(note),
                                              AnswerSocket(module)});
  }
}

void BoardEmulator::ArmFirmware(const QByteArray& message, const QHostAddress& sender,
                                quint16 port) {
  const MacBytes mac = MacOf(message);
  const QString mac_text = MacText(mac);
  LogEvent(QStringLiteral("received FIRS for %1 (%2 bytes) from %3: %4")
               .arg(mac_text)
               .arg(message.size())
               .arg(EndpointText(sender, port), HexText(message)));
  const std::vector<std::size_t> matches = ModulesWithMac(mac);
  if (matches.empty()) {
    LogEvent(QStringLiteral("ignored FIRS for %1 (no such module)").arg(mac_text));
    return;
  }
  const std::size_t index = matches.front();
  FirmwarePort& firmware = *port_of_module_[index];
  if (firmware.session) {
    LogEvent(QStringLiteral("ignored FIRS for %1 (a firmware transfer is running)").arg(mac_text));
    return;
  }
  if (modules_[index].behaviour.refuse_firmware) {
    firmware.server.close();
    firmware.armed_module.reset();
    LogEvent(QStringLiteral("firmware refused for %1 (fault)").arg(mac_text));
    return;
  }
  const QString endpoint = EndpointText(firmware.address, options_.firmware_port);
  if (!firmware.server.isListening() &&
      !firmware.server.listen(firmware.address, options_.firmware_port)) {
    firmware.armed_module.reset();
    LogEvent(QStringLiteral("firmware failed: cannot listen on tcp %1: %2")
                 .arg(endpoint, firmware.server.errorString()));
    return;
  }
  firmware.armed_module = index;
  LogEvent(QStringLiteral("firmware armed for %1 on tcp %2").arg(mac_text, endpoint));
}

void BoardEmulator::AcceptFirmwareConnection(FirmwarePort& firmware) {
  QTcpSocket* socket = firmware.server.nextPendingConnection();
  if (!socket) return;
  // One connection per FIRS: later ones are refused until the next FIRS.
  firmware.server.close();
  if (firmware.session || !firmware.armed_module) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  const std::size_t index = *firmware.armed_module;
  const SimModule& module = modules_[index];
  firmware.armed_module.reset();
  const QString mac = MacText(module.record.Mac);
  LogEvent(QStringLiteral("firmware connection from %1 for %2")
               .arg(EndpointText(socket->peerAddress(), socket->peerPort()), mac));
  FirmwareSession::Output output;
  if (options_.own_addresses) output.line_prefix = mac + QStringLiteral(": ");
  if (!options_.firmware_dir.isEmpty()) {
    output.save_path = QDir(options_.firmware_dir).filePath(FirmwareFileName(module.record.Mac));
  }
  firmware.session = new FirmwareSession(socket, mac, module.behaviour, expected_firmware_[index],
                                         options_.firmware_timeout_ms, std::move(output), this);
  connect(firmware.session, &FirmwareSession::Finished, this, [&firmware] {
    firmware.session->deleteLater();
    firmware.session = nullptr;
  });
  firmware.session->Start();
}

std::vector<std::size_t> BoardEmulator::ModulesWithMac(const MacBytes& mac) const {
  std::vector<std::size_t> matches;
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    if (modules_[i].record.Mac == mac) matches.push_back(i);
  }
  return matches;
}

QByteArray BoardEmulator::Answer(const SimModule& module, const char* tag,
                                 const MacBytes& mac) const {
  BoardConfig record = module.record;
  record.Mac = mac;
  const std::array<std::uint8_t, kRecordSize> bytes = record.Encode();
  // 82 record bytes by default, the whole record when there is room for it.
  const qsizetype record_part = std::min<qsizetype>(module.behaviour.answer_size - kTagSize,
                                                    static_cast<qsizetype>(kRecordSize));
  QByteArray answer(tag, kTagSize);
  answer.append(reinterpret_cast<const char*>(bytes.data()), record_part);
  answer.append(module.behaviour.answer_size - answer.size(), kPadding);
  return answer;
}

QHostAddress BoardEmulator::ReplyAddress(const QHostAddress& sender) const {
  return options_.answer_broadcast ? QHostAddress(QHostAddress::Broadcast) : sender;
}

QHostAddress BoardEmulator::BindAddress() const {
  return QHostAddress(options_.loopback_only ? QHostAddress::LocalHost : QHostAddress::AnyIPv4);
}

void BoardEmulator::Schedule(qint64 delay_ms, Outgoing outgoing) {
  const qint64 due = clock_.elapsed() + delay_ms;
  outbox_.emplace(due, std::move(outgoing));
  send_timer_.start(
      static_cast<int>(std::max<qint64>(0, outbox_.begin()->first - clock_.elapsed())));
}

void BoardEmulator::SendDue() {
  const qint64 now = clock_.elapsed();
  QStringList lines;
  while (!outbox_.empty() && outbox_.begin()->first <= now) {
    auto node = outbox_.extract(outbox_.begin());
    const Outgoing& outgoing = node.mapped();
    QUdpSocket& socket = *outgoing.via;
    const qint64 written = socket.writeDatagram(outgoing.bytes, outgoing.to, outgoing.port);
    lines << (written == outgoing.bytes.size()
                  ? QStringLiteral("sent ") + outgoing.log
                  : QStringLiteral("send failed (%1): %2").arg(socket.errorString(), outgoing.log));
  }
  for (const QString& line : lines) LogEvent(line);
  if (outbox_.empty()) {
    send_timer_.stop();
  } else {
    send_timer_.start(static_cast<int>(std::max<qint64>(0, outbox_.begin()->first - now)));
  }
}

}  // namespace lanthorn
