#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "firmware_session.h"
#include "scenario.h"

namespace lanthorn {

inline constexpr quint16 kDefaultUdpPort = 1460;
inline constexpr quint16 kDefaultFirmwarePort = 1470;
inline constexpr int kDefaultAnswerGapMs = 1;
inline constexpr int kDefaultFirmwareTimeoutMs = 10000;

// What the command line asks of boardsim.
struct SimOptions {
  int module_count = 1;
  QString scenario_path;
  bool loopback_only = false;
  bool answer_broadcast = false;
  quint16 udp_port = kDefaultUdpPort;
  quint16 firmware_port = kDefaultFirmwarePort;
  int answer_gap_ms = kDefaultAnswerGapMs;
  // FIND answers in groups of this many each millisecond, as a wire of a given speed
  // carries them; 0: one every answer_gap_ms.
  int answers_per_ms = 0;
  // Texts as given, each a file optionally ending in "@MAC".
  QStringList expected_firmware;
  // Where each module's last firmware stream is written, as MAC.bin; empty: nowhere.
  QString firmware_dir;
  // Each module takes its firmware on its own address and answers from it.
  bool own_addresses = false;
  int firmware_timeout_ms = kDefaultFirmwareTimeoutMs;
  QString ready_file;
  QString interface_name;  // empty: requests from every interface
  // Texts as given, each optionally ending in "@MAC".
  QStringList faults;
  QStringList find_delays;
  QStringList setc_delays;
  QStringList answer_sizes;
};

enum class ParseOutcome { kRun, kHelpShown, kError };

ParseOutcome ParseCommandLine(const QStringList& arguments, SimOptions* options, QString* error);

// Empty when the private test LAN is in place, else why boardsim must not use the network.
QString PrivateLanProblem();

// The modules of --modules or --scenario with the behaviour options applied.
bool BuildModules(const SimOptions& options, std::vector<SimModule>* modules, QString* error);

// The file each module's firmware stream must carry (none: any stream is taken), by
// module: "FILE@MAC" for one module wins over "FILE" for all.
bool LoadExpectedFirmware(const SimOptions& options, const std::vector<SimModule>& modules,
                          std::vector<std::optional<ExpectedFirmware>>* expected, QString* error);

// "02-00-00-00-00-0A.bin": where --firmware-dir keeps a module's last stream.
QString FirmwareFileName(const MacBytes& mac);

}  // namespace lanthorn
