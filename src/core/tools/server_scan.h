#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/window_services.h"
#include "controls/controls.h"
#include "platform/platform.h"

namespace lanthorn {

inline constexpr char kAddressRequired[] =
    "An IP address must be specified in the box on the right.\r\n\r\n";
inline constexpr char kAddressInvalid[] =
    "The IP address in the box on the right is invalid!\r\n\r\nCorrect and try again.";
inline constexpr char kImproperPort[] = "Improper port number";
inline constexpr int kLastHost = 255;
// How long a host has to accept a connection.
inline constexpr int kProbeBudgetMs = 95;
// Probes under way at once: enough that silent hosts cost a few budgets per sweep, not one
// budget each.
inline constexpr int kProbesInFlight = 128;

// The /24 prefix of an address as typed: the text up to and including its last ".";
// empty when there is none.
std::string ScanPrefix(const std::string& scanAddress);
// The whole number a port text holds (blanks around it allowed), or nothing.
std::optional<std::int64_t> PortNumber(const std::string& text);

// Panel 7's search for TCP servers on one /24: every host 1..255 on each ticked port,
// listed by port and then by host. Many probes are under way at once, each with its own
// time budget, and their results are reported one by one in sweep order, so the list, the
// messages and the stop request come out as if the probes ran one after the other.
class ServerScan {
 public:
  ServerScan(Platform& platform, BrowserOpener& browser);
  ~ServerScan();
  ServerScan(const ServerScan&) = delete;
  ServerScan& operator=(const ServerScan&) = delete;

  // Start-up: port 80 ticked.
  void Load();
  // "Exit" drops the probes under way.
  void Close();

  // "Search" starts a scan; while one runs, the button reads "Stop Search" and a click on it
  // asks the scan to stop.
  void Command6_Click();
  // Runs one scan and returns when it has ended, handling events meanwhile.
  void ScanServers();

  Frame Frame4{"Frame4"};
  Label Label2{"Label2"};
  TextBox Text1{"Text1"};
  Frame Frame6{"Frame6"};
  std::array<std::unique_ptr<CheckBox>, 5> Check1;
  TextBox Text4{"Text4"};
  Label Label8{"Label8"};
  Button Command6{"Command6"};
  Label Label26{"Label26"};
  TextBox Text3_0{"Text3_0"};
  // The address whose /24 is scanned; empty until the user leaves the address box.
  std::string ScanAddress;

 private:
  enum class Outcome { kPending, kAccepted, kNotListed };
  // One step of the sweep: a host on a port, or the point where the other port's text was
  // found not to be a number.
  struct Probe {
    bool improperPort = false;
    std::string address;
    std::string portText;
    std::int64_t port = 0;
    int failedSteps = 0;
    Outcome outcome = Outcome::kPending;
  };
  struct Slot {
    Socket* socket = nullptr;
    std::unique_ptr<Timer> budget;
    Probe* probe = nullptr;
    bool expired = false;
  };

  // The next step of the sweep, reading the tick boxes and the other port's text now.
  std::optional<Probe> NextProbe();
  void LaunchProbes();
  void Start(Slot& slot, Probe& probe);
  // Takes the results of the probes whose connection stands, failed or ran out of time.
  void SettleProbes();
  void DropProbes();
  void MarkServersFound();

  Platform& platform_;
  BrowserOpener& browser_;
  std::unique_ptr<Socket> Winsock2;
  std::vector<std::unique_ptr<Socket>> extra_sockets_;
  std::vector<Slot> slots_;
  // Launched but not yet reported, in sweep order; references stay valid at both ends.
  std::deque<Probe> probes_;
  std::string prefix_;
  std::size_t next_box_ = 0;
  int next_host_ = 1;
  bool box_read_ = false;
  // Counts scans, so that a scan started inside another's wait leaves the outer one
  // nothing to do.
  std::uint64_t run_ = 0;
};

}  // namespace lanthorn
