#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/window_services.h"
#include "controls/controls.h"
#include "engine/subnet_sweep.h"
#include "platform/window_platform.h"

namespace lanthorn {

inline constexpr char kAddressRequired[] =
    "An IP address must be specified in the box on the right.\r\n\r\n";
inline constexpr char kAddressInvalid[] =
    "The IP address in the box on the right is invalid!\r\n\r\nCorrect and try again.";
inline constexpr char kImproperPort[] = "Improper port number";

// The /24 prefix of an address as typed: the text up to and including its last ".";
// empty when there is none.
std::string ScanPrefix(const std::string& scan_address);

// Panel 7's search for TCP servers on one /24: every host 1..255 on each ticked port,
// listed by port and then by host. The sweep has many probes under way at once and reports
// them one by one in sweep order, so the list, the messages and the stop request come out
// as if the probes ran one after the other.
class ServerScan : private SweepPorts, private SweepEvents {
 public:
  ServerScan(WindowPlatform& platform, BrowserOpener& browser);
  ~ServerScan() override;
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
  // The tick boxes and the other port's text, read as the sweep reaches them.
  std::size_t PortCount() const override;
  bool PortChosen(std::size_t index) override;
  std::string PortText(std::size_t index) override;

  void SweepProbeNext(const SweepProbe& probe) override;
  void SweepProbeDone(const SweepResult& result) override;
  void SweepPortNotANumber(const std::string& port_text) override;
  void SweepFinished() override {}
  void SweepCancelled() override {}

  void MarkServersFound();

  WindowPlatform& platform_;
  BrowserOpener& browser_;
  SubnetSweep sweep_;
  // Counts scans, so that a scan started inside another's wait leaves the outer one
  // nothing to do.
  std::uint64_t run_ = 0;
};

}  // namespace lanthorn
