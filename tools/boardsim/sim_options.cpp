#include "sim_options.h"

#include <QCommandLineParser>
#include <QFile>
#include <QNetworkInterface>
#include <QProcessEnvironment>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

namespace lanthorn {
namespace {

constexpr char kDescription[] =
    "Plays network modules for Lanthorn Configurator on the private test LAN: answers FIND,\n"
    "applies SETT, takes the firmware stream announced by FIRS.";

constexpr char kHelpDetails[] = R"(
Modules
  --modules N generates N modules (default 1): MAC 02:00:00:00:00:01 upward, address
  10.77.0.<N> (10.77.1.1 after 10.77.0.254, and so on), mask 255.255.255.0, gateway and
  server 10.77.0.1, ports 4001, server mode (OpMode 2), firmware 1.5, 19200 baud 8N1
  (BaudCode 0xFA), no flow control, packing char 0D, size 64, time 100 ms, DNS off.
  Module 1 holds 10.77.0.1, the private LAN's own address, so an upload to it reaches
  boardsim's firmware port.

Scenario file (--scenario FILE, JSON)
  {"defaults": {...}, "modules": [{...}, ...], "order": ["MAC", ...]}
  or just the list of modules. Each module starts from the generated record of its list
  position; "defaults" then its own object override fields by name:
    Mac, OpMode, LocalIp, SubnetMask, Gateway, LocalPort, ServerIp, ServerPort, BaudCode,
    DataBits, Parity, StopBits, FlowControl, PackingChar, PackingSize, PackingTime,
    IdleTime, DebugOff, FirmwareVersion ("1.5" or [1, 5]), DhcpEnabled, UdpMode,
    Connected, DnsEnabled, DnsServerIp, ServerDomain, SaveMarker, Trailer ([64, 64, 64])
  Numbers are JSON numbers or texts such as "0xFA"; addresses and MACs are texts. Values
  the editor cannot show are allowed (DataBits 7 with Parity 0, OpMode 3).
  Behaviour keys: findDelay (ms), setcDelay (ms), answerSize (bytes), faults (list).
  Modules answer in list order; "order" names MACs that answer first, in its order.
  Example:
    {"defaults": {"setcDelay": 0},
     "modules": [{"Mac": "0A:1B:2C:03:40:FF", "OpMode": 3, "DataBits": 7, "Parity": 0,
                  "LocalIp": "10.77.0.20", "ServerDomain": "example.test",
                  "findDelay": 300, "faults": ["duplicate", "short"]},
                 {"Mac": "0A:1B:2C:03:40:01", "faults": ["no-setc"]}],
     "order": ["0A:1B:2C:03:40:01"]}

Faults (scenario "faults" entries, or --fault NAME[=K][@MAC])
  no-find            never answers FIND
  duplicate[=K]      sends each FIND answer K times (default 2)
  malformed          also sends a datagram of random bytes (answerSize long) before it
  short              also sends an 85-byte IMIN before the real answer
  no-setc            applies SETT but never answers SETC
  setc-other-mac     answers SETT with a SETC whose MAC has its last byte inverted
  refuse-firmware    FIRS closes the firmware port: the connection is refused
  break-firmware=K   resets the firmware connection after K file bytes
  close-firmware=K   closes the firmware connection in order after K file bytes
  stall-firmware=K   stops reading the firmware stream after K file bytes
  Late answers and late SETC come from findDelay/setcDelay or --find-delay/--setc-delay.

Protocol
  FIND (4 bytes): every module answers "IMIN" + its record, after its findDelay; one
    answer every --answer-gap ms, all back-to-back with --burst, or N each millisecond
    with --answers-per-ms (about 78 fill a 100 Mbit/s Ethernet wire). An answer of
    answerSize bytes (default 86) carries answerSize - 4 record bytes: 82 by default,
    the whole 86-byte record from 90 on, then 0xA5 bytes.
  SETT (90 bytes) naming a module's MAC: the record is stored (its firmware version kept)
    and "SETC" + 82 bytes of the new record answers after setcDelay (default 50 ms).
    A SETT for an unknown MAC gets no answer.
  FIRS (90 bytes) naming a module's MAC: the firmware port takes one connection and
    reads a 4-byte big-endian length (1..16 MiB) and exactly that many bytes, compares
    them with --expect-firmware if given, closes and prints the result. One stream at a
    time, on boardsim's own address; with --own-addresses each module has its own port
    on its record's address and streams to several modules run at once.
  Answers go only to the sender of the request, or to 255.255.255.255 (at the sender's
  port) with --answer-broadcast. Command-line behaviour values apply after the scenario;
  values with @MAC win over those without.

Modules on their own addresses (--own-addresses)
  Each module listens for its firmware on its record's address, port 1470, and sends its
  answers from that address; every address must be one of this host's. On the private
  LAN's far side (scripts/private-lan.sh --fleet) start boardsim with
    scripts/private-lan.sh --far-side --address 10.77.0.10 --address 10.77.0.11 \
      boardsim --own-addresses --scenario FILE
  The lines of a firmware stream then begin with the module's MAC and ": ".

Output (stdout, one line per event, flushed at once)
  module MAC ip ADDRESS firmware VERSION [faults ...]
  listening udp ADDRESS:PORT, firmware tcp port PORT
  ready
  received FIND from ADDRESS:PORT
  sent IMIN MAC to ADDRESS:PORT (86 bytes)      also: sent short IMIN, sent malformed
  no IMIN from MAC (fault)
  received SETT for MAC (90 bytes) from ADDRESS:PORT: HEX
  ignored SETT for MAC (no such module)
  sent SETC MAC to ADDRESS:PORT (86 bytes)      also: no SETC for MAC (fault)
  received FIRS for MAC (90 bytes) from ADDRESS:PORT: HEX
  firmware armed for MAC on tcp ADDRESS:PORT    or: firmware refused for MAC (fault)
  firmware connection from ADDRESS:PORT for MAC
  firmware length L announced
  firmware ok L bytes for MAC sha256 HEX
  firmware failed: REASON
  firmware broken after K bytes (fault)         also: firmware closed after K bytes (fault)
  ignored N bytes from ADDRESS:PORT (REASON): HEX
  Errors go to stderr. Runs until stopped. Exit status: 1 when a port cannot be bound,
  2 for a bad command line, scenario or firmware file, 3 outside the private LAN.
  With --firmware-dir DIR, each stream's bytes (all that arrived, also of a failed one)
  are written to DIR/MAC.bin (02-00-00-00-00-0A.bin) before its result line.

Safety
  Without --loopback-only boardsim runs only inside the private LAN made by
  scripts/private-lan.sh: LANTHORN_PRIVATE_LAN must be "ready" and the only network
  interfaces lo, lan0 and lan0peer (and lan1, lan1peer of its second segment; lan2 and
  br0 where the PC has two interfaces on one network).
  --loopback-only binds 127.0.0.1 and never broadcasts. With --interface NAME several
  boardsims share the configuration port, each answering what arrives on its interface.
)";

constexpr std::array<QLatin1String, 8> kPrivateLanInterfaces = {
    QLatin1String("lo"),       QLatin1String("lan0"),     QLatin1String("lan0peer"),
    QLatin1String("lan1"),     QLatin1String("lan1peer"), QLatin1String("lan2"),
    QLatin1String("lan2peer"), QLatin1String("br0")};

bool IsPrivateLanInterface(const QString& name) {
  return std::any_of(kPrivateLanInterfaces.begin(), kPrivateLanInterfaces.end(),
                     [&name](QLatin1String known) { return name == known; });
}

bool ParseNumber(const QString& text, qint64 low, qint64 high, qint64* value) {
  bool ok = false;
  *value = text.toLongLong(&ok);
  return ok && *value >= low && *value <= high;
}

struct PerModuleText {
  QString value;
  std::optional<MacBytes> mac;  // none: every module
};

bool SplitAtMac(const QString& text, PerModuleText* out, QString* error) {
  const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
  out->value = text.left(at).trimmed();
  out->mac.reset();
  if (at < 0) return true;
  out->mac = ParseMac(text.mid(at + 1).trimmed());
  if (!out->mac) *error = QStringLiteral("\"%1\": expects @MAC like @0A:1B:2C:03:40:FF").arg(text);
  return out->mac.has_value();
}

// Applies the texts without @MAC first, so that per-module values win.
bool ApplyPerModule(const QStringList& texts, std::vector<SimModule>* modules, QString* error,
                    const std::function<QString(ModuleBehaviour&, const QString&)>& apply) {
  for (const bool per_module : {false, true}) {
    for (const QString& text : texts) {
      PerModuleText parsed;
      if (!SplitAtMac(text, &parsed, error)) return false;
      if (parsed.mac.has_value() != per_module) continue;
      bool matched = false;
      for (SimModule& module : *modules) {
        if (parsed.mac && module.record.Mac != *parsed.mac) continue;
        matched = true;
        const QString problem = apply(module.behaviour, parsed.value);
        if (!problem.isEmpty()) {
          *error = problem;
          return false;
        }
      }
      if (!matched) {
        *error = QStringLiteral("\"%1\": no module has that MAC").arg(text);
        return false;
      }
    }
  }
  return true;
}

std::function<QString(ModuleBehaviour&, const QString&)> ValueSetter(BehaviourValue which) {
  return [which](ModuleBehaviour& behaviour, const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok) return QStringLiteral("\"%1\" is not a whole number").arg(text);
    return SetBehaviourValue(behaviour, which, value);
  };
}

}  // namespace

ParseOutcome ParseCommandLine(const QStringList& arguments, SimOptions* options, QString* error) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QLatin1String(kDescription));
  const QCommandLineOption help_option({QStringLiteral("h"), QStringLiteral("help")},
                                       QStringLiteral("Shows this help."));
  const QCommandLineOption modules_option(QStringLiteral("modules"),
                                          QStringLiteral("Generates N modules (default 1)."),
                                          QStringLiteral("N"));
  const QCommandLineOption scenario_option(
      QStringLiteral("scenario"), QStringLiteral("Takes the modules from a JSON scenario file."),
      QStringLiteral("FILE"));
  const QCommandLineOption loopback_option(
      QStringLiteral("loopback-only"),
      QStringLiteral("Binds 127.0.0.1 only; allowed outside the private LAN."));
  const QCommandLineOption broadcast_option(
      QStringLiteral("answer-broadcast"),
      QStringLiteral("Sends answers to 255.255.255.255 instead of the sender (private LAN only)."));
  const QCommandLineOption udp_port_option(QStringLiteral("udp-port"),
                                           QStringLiteral("Configuration port (default 1460)."),
                                           QStringLiteral("PORT"));
  const QCommandLineOption firmware_port_option(QStringLiteral("firmware-port"),
                                                QStringLiteral("Firmware port (default 1470)."),
                                                QStringLiteral("PORT"));
  const QCommandLineOption gap_option(
      QStringLiteral("answer-gap"),
      QStringLiteral("Pause between two FIND answers (default 1 ms)."), QStringLiteral("MS"));
  const QCommandLineOption burst_option(QStringLiteral("burst"),
                                        QStringLiteral("Sends all FIND answers back-to-back."));
  const QCommandLineOption rate_option(
      QStringLiteral("answers-per-ms"),
      QStringLiteral("Sends the FIND answers N at a time, one group each millisecond."),
      QStringLiteral("N"));
  const QCommandLineOption find_delay_option(
      QStringLiteral("find-delay"),
      QStringLiteral("Delay before answering FIND (default 0); repeatable."),
      QStringLiteral("MS[@MAC]"));
  const QCommandLineOption setc_delay_option(
      QStringLiteral("setc-delay"),
      QStringLiteral("Delay before answering SETT (default 50); repeatable."),
      QStringLiteral("MS[@MAC]"));
  const QCommandLineOption answer_size_option(
      QStringLiteral("answer-size"),
      QStringLiteral("Size of IMIN and SETC datagrams, 86..1024 (default 86); repeatable."),
      QStringLiteral("BYTES[@MAC]"));
  const QCommandLineOption fault_option(QStringLiteral("fault"),
                                        QStringLiteral("Adds a fault (see below); repeatable."),
                                        QStringLiteral("NAME[=K][@MAC]"));
  const QCommandLineOption expect_option(
      QStringLiteral("expect-firmware"),
      QStringLiteral("Firmware streams must carry exactly this file; repeatable."),
      QStringLiteral("FILE[@MAC]"));
  const QCommandLineOption firmware_dir_option(
      QStringLiteral("firmware-dir"),
      QStringLiteral("Writes each module's last firmware stream to DIR/MAC.bin."),
      QStringLiteral("DIR"));
  const QCommandLineOption own_addresses_option(
      QStringLiteral("own-addresses"),
      QStringLiteral("Each module takes its firmware on its own address (see below)."));
  const QCommandLineOption timeout_option(
      QStringLiteral("firmware-timeout"),
      QStringLiteral("Gives up a firmware stream after this long without data (default 10000)."),
      QStringLiteral("MS"));
  const QCommandLineOption interface_option(
      QStringLiteral("interface"),
      QStringLiteral("Answers only requests that arrive on this interface (e.g. lan1), so that "
                     "one boardsim plays the modules of one network."),
      QStringLiteral("NAME"));
  const QCommandLineOption ready_option(QStringLiteral("ready-file"),
                                        QStringLiteral("Writes \"ready\" to PATH once listening."),
                                        QStringLiteral("PATH"));
  parser.addOptions(
      {help_option,          modules_option,  scenario_option,      loopback_option,
       broadcast_option,     udp_port_option, firmware_port_option, gap_option,
       burst_option,         rate_option,     find_delay_option,    setc_delay_option,
       answer_size_option,   fault_option,    expect_option,        firmware_dir_option,
       own_addresses_option, timeout_option,  interface_option,     ready_option});

  if (!parser.parse(arguments)) {
    *error = parser.errorText();
    return ParseOutcome::kError;
  }
  if (parser.isSet(help_option)) {
    const QByteArray text = (parser.helpText() + QLatin1String(kHelpDetails)).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    std::fflush(stdout);
    return ParseOutcome::kHelpShown;
  }
  const QStringList extra_arguments = parser.positionalArguments();
  if (!extra_arguments.isEmpty()) {
    *error = QStringLiteral("unexpected argument \"%1\"").arg(extra_arguments.first());
    return ParseOutcome::kError;
  }

  struct NumberOption {
    const QCommandLineOption& option;
    qint64 low;
    qint64 high;
    std::function<void(qint64)> store;
  };
  const NumberOption numbers[] = {
      {modules_option, 1, kMaxModules,
       [options](qint64 v) { options->module_count = static_cast<int>(v); }},
      {udp_port_option, 1, 65535,
       [options](qint64 v) { options->udp_port = static_cast<quint16>(v); }},
      {firmware_port_option, 1, 65535,
       [options](qint64 v) { options->firmware_port = static_cast<quint16>(v); }},
      {gap_option, 0, kMaxDelayMs,
       [options](qint64 v) { options->answer_gap_ms = static_cast<int>(v); }},
      {rate_option, 1, kMaxModules,
       [options](qint64 v) { options->answers_per_ms = static_cast<int>(v); }},
      {timeout_option, 1, kMaxDelayMs,
       [options](qint64 v) { options->firmware_timeout_ms = static_cast<int>(v); }},
  };
  for (const NumberOption& number : numbers) {
    if (!parser.isSet(number.option)) continue;
    qint64 value = 0;
    const QString text = parser.value(number.option);
    if (!ParseNumber(text, number.low, number.high, &value)) {
      *error = QStringLiteral("--%1 expects a whole number %2..%3, not \"%4\"")
                   .arg(number.option.names().constLast())
                   .arg(number.low)
                   .arg(number.high)
                   .arg(text);
      return ParseOutcome::kError;
    }
    number.store(value);
  }

  if (parser.isSet(modules_option) && parser.isSet(scenario_option)) {
    *error = QStringLiteral("give either --modules or --scenario, not both");
    return ParseOutcome::kError;
  }
  if (int(parser.isSet(burst_option)) + int(parser.isSet(gap_option)) +
          int(parser.isSet(rate_option)) >
      1) {
    *error = QStringLiteral("--burst, --answer-gap and --answers-per-ms exclude each other");
    return ParseOutcome::kError;
  }
  if (parser.isSet(burst_option)) options->answer_gap_ms = 0;
  options->loopback_only = parser.isSet(loopback_option);
  options->answer_broadcast = parser.isSet(broadcast_option);
  if (options->loopback_only && options->answer_broadcast) {
    *error = QStringLiteral("--answer-broadcast is not allowed with --loopback-only");
    return ParseOutcome::kError;
  }
  options->scenario_path = parser.value(scenario_option);
  options->interface_name = parser.value(interface_option);
  options->expected_firmware = parser.values(expect_option);
  options->firmware_dir = parser.value(firmware_dir_option);
  options->own_addresses = parser.isSet(own_addresses_option);
  if (options->own_addresses && (options->loopback_only || !options->interface_name.isEmpty())) {
    *error = QStringLiteral("--own-addresses is not allowed with --loopback-only or --interface");
    return ParseOutcome::kError;
  }
  options->ready_file = parser.value(ready_option);
  if (options->loopback_only && !options->interface_name.isEmpty()) {
    *error = QStringLiteral("--interface is not allowed with --loopback-only");
    return ParseOutcome::kError;
  }
  options->faults = parser.values(fault_option);
  options->find_delays = parser.values(find_delay_option);
  options->setc_delays = parser.values(setc_delay_option);
  options->answer_sizes = parser.values(answer_size_option);
  return ParseOutcome::kRun;
}

QString PrivateLanProblem() {
  const QString kHint =
      QStringLiteral("; run it through scripts/private-lan.sh, or give --loopback-only");
  if (QProcessEnvironment::systemEnvironment().value(QStringLiteral("LANTHORN_PRIVATE_LAN")) !=
      QLatin1String("ready")) {
    return QStringLiteral(
               "refusing to run outside the private LAN (LANTHORN_PRIVATE_LAN is not "
               "\"ready\")") +
           kHint;
  }
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    if (!IsPrivateLanInterface(interface.name())) {
      return QStringLiteral("refusing to run outside the private LAN (unexpected interface %1)")
                 .arg(interface.name()) +
             kHint;
    }
  }
  return {};
}

bool BuildModules(const SimOptions& options, std::vector<SimModule>* modules, QString* error) {
  if (options.scenario_path.isEmpty()) {
    *modules = DefaultModules(options.module_count);
  } else {
    QFile file(options.scenario_path);
    if (!file.open(QIODevice::ReadOnly)) {
      *error = QStringLiteral("cannot read scenario %1: %2")
                   .arg(options.scenario_path, file.errorString());
      return false;
    }
    if (!LoadScenario(file.readAll(), modules, error)) return false;
  }
  return ApplyPerModule(options.find_delays, modules, error,
                        ValueSetter(BehaviourValue::kFindDelay)) &&
         ApplyPerModule(options.setc_delays, modules, error,
                        ValueSetter(BehaviourValue::kSetcDelay)) &&
         ApplyPerModule(options.answer_sizes, modules, error,
                        ValueSetter(BehaviourValue::kAnswerSize)) &&
         ApplyPerModule(options.faults, modules, error, ApplyFault);
}

bool LoadExpectedFirmware(const SimOptions& options, const std::vector<SimModule>& modules,
                          std::vector<std::optional<ExpectedFirmware>>* expected, QString* error) {
  expected->assign(modules.size(), std::nullopt);
  // A path may hold an "@" of its own: only a MAC after the last one names a module.
  for (const bool per_module : {false, true}) {
    for (const QString& text : options.expected_firmware) {
      const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
      const std::optional<MacBytes> mac =
          at < 0 ? std::nullopt : ParseMac(text.mid(at + 1).trimmed());
      if (mac.has_value() != per_module) continue;
      const QString path = mac ? text.left(at) : text;
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
      }
      const ExpectedFirmware firmware{path, file.readAll()};
      bool matched = false;
      for (std::size_t i = 0; i < modules.size(); ++i) {
        if (mac && modules[i].record.Mac != *mac) continue;
        (*expected)[i] = firmware;
        matched = true;
      }
      if (mac && !matched) {
        *error = QStringLiteral("\"%1\": no module has that MAC").arg(text);
        return false;
      }
    }
  }
  return true;
}

QString FirmwareFileName(const MacBytes& mac) {
  return QString::fromStdString(MacKeyText(mac)).replace(QLatin1Char(':'), QLatin1Char('-')) +
         QStringLiteral(".bin");
}

}  // namespace lanthorn
