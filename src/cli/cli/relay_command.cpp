#include <algorithm>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "engine/serial_relay.h"
#include "protocol/board_config.h"

namespace lanthorn::cli {

namespace {

constexpr int kDefaultBaud = 19200;
// What is read from the device at once and sent on as one piece: larger than the window's,
// so that a fast line costs few wake-ups and writes.
constexpr int kPieceBytes = 64 * 1024;

std::string BaudRates() {
  std::string rates;
  for (const BaudEntry& entry : kBaudTable) {
    rates += (rates.empty() ? "" : ", ") + std::to_string(entry.rate);
  }
  return rates;
}

long BaudOption(const ParsedArguments& parsed) {
  const std::optional<std::string> text = parsed.value("baud");
  if (!text) return kDefaultBaud;
  const auto entry =
      std::find_if(kBaudTable.begin(), kBaudTable.end(),
                   [&text](const BaudEntry& e) { return std::to_string(e.rate) == *text; });
  if (entry == kBaudTable.end()) {
    throw UsageError("--baud \"" + *text + "\" is not a rate of the baud table (" + BaudRates() +
                     ")");
  }
  return entry->rate;
}

// Why a device could not be opened, with what to do about it where there is something.
std::string DeviceRefusal(const std::string& device, const SerialPortError& failure) {
  // The reason names the device itself, as a rule.
  const std::string reason = failure.what();
  std::string message =
      "cannot open " + (reason.rfind(device + ": ", 0) == 0 ? reason : device + ": " + reason);
  if (failure.failure() == SerialPortFailure::kPermissionDenied) {
    message += " (the user needs to be in the device's group, usually \"dialout\")";
  } else if (failure.failure() == SerialPortFailure::kBusy) {
    message += " (another program holds it)";
  }
  return message;
}

std::string PortRefusal(int port, const SocketError& failure) {
  std::string message = "cannot listen on TCP port " + std::to_string(port) + ": ";
  switch (failure.number()) {
    case socket_error::kAccessDenied:
      return message + "permission denied (" + failure.what() +
             "; a port below 1024 needs root or CAP_NET_BIND_SERVICE)";
    case socket_error::kAddressInUse:
      return message + "it is in use by another program";
    default:
      return message + failure.what();
  }
}

// Tells on standard error what happens to the relay, and remembers a failure that ends it.
class RelayReport : public SerialPortEvents, public RelayConnectionEvents {
 public:
  explicit RelayReport(std::ostream& err) : err_(err) {}

  const std::optional<std::string>& failure() const { return failure_; }

  void RelayPortLost(const SerialPortError& failure) override {
    failure_ = std::string("the device stopped working: ") + failure.what();
  }
  void RelayClientConnected(const std::string& peer) override {
    err_ << "Client " << peer << " connected\n" << std::flush;
  }
  void RelayConnected() override {}
  void RelayClientGone() override { err_ << "Client disconnected\n" << std::flush; }
  void RelayClientTurnedAway() override {
    err_ << "Another client was closed: one client at a time\n" << std::flush;
  }
  void RelaySocketFailed(int, const std::string& description) override {
    // Only the listener reports here; a client's failure counts as its leaving.
    failure_ = "the listening socket failed: " + description;
  }
  void RelayCancelled() override {}

 private:
  std::ostream& err_;
  std::optional<std::string> failure_;
};

}  // namespace

int Relay(const std::vector<std::string>& arguments, Platform& platform, Console& console) {
  const ParsedArguments parsed =
      ParseArguments(arguments, {{"com", true}, {"device", true}, {"port", true}, {"baud", true}});
  if (!parsed.positional.empty()) {
    throw UsageError("unexpected argument '" + parsed.positional.front() + "'");
  }
  if (parsed.has("com") == parsed.has("device")) {
    throw UsageError("give either --com N or --device PATH");
  }
  if (!parsed.has("port")) throw UsageError("--port P is needed");
  const int tcp_port = NumberOption("port", *parsed.value("port"), 1, 65535);
  const long baud = BaudOption(parsed);
  std::string device;
  if (parsed.has("com")) {
    const int com = NumberOption("com", *parsed.value("com"), 1, kComPortCount);
    device = ComDevicePath(platform.settings, platform.serial_ports, com);
  } else {
    device = *parsed.value("device");
    if (device.empty()) throw UsageError("--device needs a path");
  }
  if (!console.watch_stop_signals || !console.stop_requested) {
    throw CliError(kExitRefused, "this system gives no way to stop the relay");
  }

  // From here on a stop ends the run cleanly, also while the port is being opened.
  console.watch_stop_signals();
  RelayReport report(console.err);
  SerialRelay relay(platform.serial_ports, platform.sockets, report, report, "relay");
  try {
    relay.OpenPort(device, {std::to_string(baud) + ",N,8,1", kPieceBytes});
  } catch (const SerialPortError& failure) {
    throw CliError(kExitRefused, DeviceRefusal(device, failure));
  }
  try {
    relay.Listen(tcp_port, RelayListening::kAlways);
  } catch (const SocketError& failure) {
    relay.ClosePort();
    throw CliError(kExitRefused, PortRefusal(tcp_port, failure));
  }
  console.err << "Relaying " << device << " (" << baud << " 8N1) on TCP port " << tcp_port
              << "; stop with Ctrl+C or SIGTERM\n"
              << std::flush;
  while (!console.stop_requested() && !report.failure()) platform.event_loop.WaitForEvents();
  relay.Cancel();
  if (report.failure()) {
    console.err << kProgramName << " relay: " << *report.failure() << "\n";
    return kExitFailed;
  }
  console.err << "Stopped\n";
  return kExitDone;
}

}  // namespace lanthorn::cli
