#pragma once

#include <QString>
#include <QStringList>
#include <vector>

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
  QString expected_firmware_path;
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

}  // namespace lanthorn
