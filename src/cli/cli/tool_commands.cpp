// The network tools without a window: the subnet scan and the WiFi announcement listener.
#include <algorithm>
#include <array>
#include <memory>

#include "cli/commands.h"
#include "engine/announcement_listener.h"
#include "engine/subnet_sweep.h"
#include "protocol/address_text.h"

namespace lanthorn::cli {

namespace {

// The Network panel's fixed port boxes, in its order; only the first is ticked at start.
constexpr std::array<int, 4> kPanelPorts = {80, 8000, 8001, 8002};
constexpr int kMaxListenSeconds = 86400;

// The /24 prefix ("10.0.0.") of an address of four numbers 0..255, the last of which may
// be empty as the panel allows ("10.0.0."). Written from the numbers, so that "010" cannot
// be read as octal further down.
std::string ScanPrefixArgument(const std::string& text) {
  const std::vector<std::string_view> parts = AddressParts(text);
  bool valid = parts.size() == 4 && (parts[3].empty() || DecimalOctet(parts[3]));
  std::string prefix;
  for (std::size_t i = 0; valid && i < 3; ++i) {
    const std::optional<std::uint8_t> octet = DecimalOctet(parts[i]);
    valid = octet.has_value();
    if (valid) prefix += std::to_string(*octet) + ".";
  }
  if (!valid) {
    throw UsageError("\"" + text +
                     "\" is not an address (four numbers from 0 to 255 joined by \".\")");
  }
  return prefix;
}

// The ports of --ports in the order their results come: the panel's own ports in the
// panel's order, then the others as listed.
std::vector<std::string> PortsOption(const ParsedArguments& parsed) {
  const std::optional<std::string> list = parsed.value("ports");
  if (!list) return {std::to_string(kPanelPorts[0])};
  std::vector<int> given;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list->find(',', start);
    const std::string text =
        list->substr(start, comma == std::string::npos ? comma : comma - start);
    const int port = NumberOption("ports", text, 1, 65535);
    if (std::find(given.begin(), given.end(), port) != given.end()) {
      throw UsageError("--ports: " + std::to_string(port) + " is given twice");
    }
    given.push_back(port);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::vector<std::string> ordered;
  for (const int port : kPanelPorts) {
    if (std::find(given.begin(), given.end(), port) != given.end()) {
      ordered.push_back(std::to_string(port));
    }
  }
  for (const int port : given) {
    if (std::find(kPanelPorts.begin(), kPanelPorts.end(), port) == kPanelPorts.end()) {
      ordered.push_back(std::to_string(port));
    }
  }
  return ordered;
}

// Each server as the sweep reports it, flushed at once so that a pipe sees it then.
class ScanPrinter : public SweepEvents {
 public:
  explicit ScanPrinter(Console& console) : console_(console) {}

 private:
  void SweepProbeNext(const SweepProbe&) override {}
  void SweepProbeDone(const SweepResult& result) override {
    const std::string server = result.probe.address + ":" + result.probe.port_text;
    // The system would not even try this one (a broadcast address, say); it is no server.
    if (result.failed_steps > 0) console_.err << "Failed " << server << std::endl;
    if (result.accepted) console_.out << server << std::endl;
  }
  // The ports are checked before the sweep starts.
  void SweepPortNotANumber(const std::string&) override {}
  void SweepFinished() override {}
  void SweepCancelled() override {}

  Console& console_;
};

class AnnouncementPrinter : public AnnouncementEvents {
 public:
  explicit AnnouncementPrinter(Console& console) : console_(console) {}

 private:
  void AnnouncementHeard(const Announcement& announcement) override {
    console_.out << announcement.entry << std::endl;
  }
  void AnnouncementsCancelled() override {}

  Console& console_;
};

}  // namespace

int Scan(const std::vector<std::string>& arguments, Platform& platform, Console& console) {
  const ParsedArguments parsed = ParseArguments(arguments, {{"ports", true}});
  if (parsed.positional.empty()) throw UsageError("scan needs an ADDRESS");
  if (parsed.positional.size() > 1) {
    throw UsageError("unexpected argument '" + parsed.positional[1] + "'");
  }
  const std::string prefix = ScanPrefixArgument(parsed.positional.front());
  PortList ports(PortsOption(parsed));

  ScanPrinter printer(console);
  SubnetSweep sweep(platform.event_loop, platform.sockets, printer);
  sweep.Start(prefix, ports);
  while (sweep.running()) platform.event_loop.WaitForEvents();
  return kExitDone;
}

int ListenWifi(const std::vector<std::string>& arguments, Platform& platform, Console& console) {
  const ParsedArguments parsed = ParseArguments(arguments, {{"seconds", true}});
  if (!parsed.positional.empty()) {
    throw UsageError("unexpected argument '" + parsed.positional.front() + "'");
  }
  // 0: until a stop signal.
  const int seconds = parsed.has("seconds")
                          ? NumberOption("seconds", *parsed.value("seconds"), 1, kMaxListenSeconds)
                          : 0;

  // Caught before the port is bound, so that a stop that comes at once still ends cleanly.
  if (console.watch_stop_signals) console.watch_stop_signals();
  AnnouncementPrinter printer(console);
  AnnouncementListener listener(platform.sockets, printer);
  try {
    listener.Start();
  } catch (const SocketError& failure) {
    throw CliError(kExitRefused, failure.number() == socket_error::kAddressInUse
                                     ? std::string(kAnnouncementPortInUse)
                                     : kAnnouncementPortFailed + std::string(failure.what()));
  }

  bool time_up = false;
  const std::unique_ptr<Timer> timer = platform.event_loop.CreateTimer();
  timer->SetTickHandler([&time_up] { time_up = true; });
  if (seconds > 0) {
    timer->SetInterval(seconds * 1000);
    timer->SetEnabled(true);
    console.err << "Listening on UDP port " << kAnnouncementPort << " for " << seconds
                << (seconds == 1 ? " second." : " seconds.") << std::endl;
  } else {
    console.err << "Listening on UDP port " << kAnnouncementPort
                << " until SIGINT or SIGTERM (Ctrl+C)." << std::endl;
  }
  const auto stop_requested = [&console] {
    return console.stop_requested && console.stop_requested();
  };
  while (!time_up && !stop_requested()) platform.event_loop.WaitForEvents();
  timer->SetEnabled(false);
  listener.Cancel();
  return kExitDone;
}

}  // namespace lanthorn::cli
