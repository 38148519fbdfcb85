#include "tools/server_scan.h"

#include <cctype>
#include <climits>

#include "common/address_text.h"
#include "common/show_info.h"
#include "controls/colors.h"

namespace lanthorn {

namespace {

const std::array<const char*, 5> kScanPortCaptions = {"80", "8000", "8001", "8002", "Other"};
constexpr std::size_t kOtherBox = 4;
constexpr char kSearch[] = "Search";
constexpr char kStopSearch[] = "Stop Search";
constexpr char kHeading[] = "Search Available Servers on Network";
constexpr char kOpenHint[] = "Double click IP address to open in browser";
constexpr char kSearching[] = "Searching...";
constexpr char kSearchingPrefix[] = "Searching: ";
constexpr char kDoneSearch[] = "Done Search";
constexpr char kFailedPrefix[] = "Failed ";
constexpr char kLineEnd[] = "\r\n";
// Room for the results of the probes under way and of as many already settled.
constexpr std::size_t kLookahead = 2 * kProbesInFlight;

// A connect the system turns down at once is a host that refuses, not a failing step.
bool IsRefusal(int number) {
  return number == socket_error::kConnectionRefused ||
         number == socket_error::kNetworkUnreachable || number == socket_error::kTimedOut ||
         number == socket_error::kConnectionReset;
}

}  // namespace

std::string ScanPrefix(const std::string& scanAddress) {
  const auto dot = scanAddress.rfind('.');
  return dot == std::string::npos ? std::string() : scanAddress.substr(0, dot + 1);
}

std::optional<std::int64_t> PortNumber(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  const std::size_t end = text.find_last_not_of(' ');
  if (i == std::string::npos) return std::nullopt;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (i > end) return std::nullopt;
  std::int64_t value = 0;
  for (; i <= end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    // Anything this long is out of every port range; keep it from overflowing.
    if (value > INT32_MAX) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

ServerScan::ServerScan(Platform& platform, BrowserOpener& browser)
    : platform_(platform),
      browser_(browser),
      Winsock2(platform.sockets.createSocket(SocketProtocol::Tcp, "Winsock2")) {
  for (std::size_t i = 0; i < Check1.size(); ++i) {
    Check1[i] = std::make_unique<CheckBox>("Check1_" + std::to_string(i));
    Check1[i]->setCaption(kScanPortCaptions[i]);
  }
  Label2.setCaption(kHeading);
  Text1.setForeColor(kBlue);
  Text1.setReadOnly(true);
  Frame6.setCaption("Ports");
  Text4.setText("8080");
  Label8.setCaption("Other");
  Command6.setCaption(kSearch);
  Label26.setCaption("Enter PC or Gateway IP Address");
  Text3_0.setGeometry({414, 124, 160, 26});

  slots_.resize(kProbesInFlight);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    if (i == 0) {
      slot.socket = Winsock2.get();
    } else {
      extra_sockets_.push_back(
          platform.sockets.createSocket(SocketProtocol::Tcp, "Winsock2_probe" + std::to_string(i)));
      slot.socket = extra_sockets_.back().get();
    }
    slot.budget = platform.eventLoop.createTimer();
    slot.budget->setTickHandler([this, i] {
      slots_[i].expired = true;
      slots_[i].budget->setEnabled(false);
    });
  }

  Command6.clicked.connect([this] { Command6_Click(); });
  Text3_0.lostFocus.connect([this] { ScanAddress = Text3_0.text(); });
  Text3_0.doubleClicked.connect([this] {
    if (ValidIP(platform_.dialogs, ScanAddress)) ScanAddress = Text3_0.text();
  });
  Text1.doubleClickedAt.connect(
      [this](std::size_t position) { browser_.OpenInBrowser(EntryAt(Text1.text(), position)); });
  Text1.mouseMoved.connect([this] {
    if (!Text1.text().empty()) platform_.mousePointer.setShape(PointerShape::Default);
  });
}

ServerScan::~ServerScan() = default;

void ServerScan::Load() { Check1[0]->setValue(1); }

void ServerScan::Close() {
  ++run_;  // a scan waiting further up the stack has nothing left to report
  DropProbes();
}

void ServerScan::Command6_Click() {
  if (Text3_0.text().empty()) {
    ShowPlainMessage(platform_.dialogs, kAddressRequired);
    return;
  }
  if (!ValidIP(platform_.dialogs, ScanAddress)) {
    ShowPlainMessage(platform_.dialogs, kAddressInvalid);
    return;
  }
  if (Command6.caption() == kStopSearch) {
    Command6.setCaption(kSearch);  // the running scan takes this as its stop request
    return;
  }
  Label2.setForeColor(kBlack);
  Label2.setCaption(kHeading);
  Command6.setCaption(kStopSearch);
  ScanServers();
}

void ServerScan::ScanServers() {
  const std::uint64_t run = ++run_;
  DropProbes();
  Text1.setText("");
  Frame4.setCaption(kSearching);
  prefix_ = ScanPrefix(ScanAddress);
  next_box_ = 0;
  next_host_ = 1;
  box_read_ = false;

  LaunchProbes();
  while (!probes_.empty()) {
    Probe& probe = probes_.front();
    if (probe.improperPort) {
      ShowPlainMessage(platform_.dialogs, kImproperPort);
      if (run != run_) return;
      probes_.pop_front();
      LaunchProbes();
      continue;
    }
    Frame4.setCaption(kSearchingPrefix + probe.address + ":" + probe.portText);
    SettleProbes();
    while (probe.outcome == Outcome::kPending) {
      platform_.eventLoop.waitForEvents();
      if (run != run_) return;
      SettleProbes();
      LaunchProbes();
    }
    for (int i = 0; i < probe.failedSteps; ++i) {
      Text1.appendText(kFailedPrefix + probe.address + kLineEnd);
    }
    // Looked at after the probe's time is up and before its result is taken: the probe
    // under way when the user stops is never listed.
    if (Command6.caption() != kStopSearch) break;
    if (probe.outcome == Outcome::kAccepted) {
      Text1.appendText(probe.address + ":" + probe.portText + kLineEnd);
    }
    MarkServersFound();
    probes_.pop_front();
    LaunchProbes();
  }
  DropProbes();
  Frame4.setCaption(kDoneSearch);
  Command6.setCaption(kSearch);
}

void ServerScan::MarkServersFound() {
  if (Text1.text().empty()) return;
  Label2.setForeColor(kBlue);
  Label2.setCaption(kOpenHint);
}

std::optional<ServerScan::Probe> ServerScan::NextProbe() {
  const auto next_box = [this] {
    ++next_box_;
    next_host_ = 1;
    box_read_ = false;
  };
  while (next_box_ < Check1.size()) {
    if (!box_read_) {
      box_read_ = true;
      if (Check1[next_box_]->value() != 1) {
        next_box();
        continue;
      }
    }
    Probe probe;
    probe.portText = next_box_ == kOtherBox ? Text4.text() : kScanPortCaptions[next_box_];
    const auto port = PortNumber(probe.portText);
    if (!port) {
      probe.improperPort = true;
      probe.outcome = Outcome::kNotListed;
      next_box();
      return probe;
    }
    probe.port = *port;
    probe.address = prefix_ + std::to_string(next_host_);
    if (++next_host_ > kLastHost) next_box();
    return probe;
  }
  return std::nullopt;
}

void ServerScan::LaunchProbes() {
  while (Command6.caption() == kStopSearch && probes_.size() < kLookahead) {
    Slot* free_slot = nullptr;
    for (Slot& slot : slots_) {
      if (slot.probe == nullptr) {
        free_slot = &slot;
        break;
      }
    }
    if (free_slot == nullptr) return;
    std::optional<Probe> next = NextProbe();
    if (!next) return;
    probes_.push_back(std::move(*next));
    if (!probes_.back().improperPort) Start(*free_slot, probes_.back());
  }
}

void ServerScan::Start(Slot& slot, Probe& probe) {
  Socket& socket = *slot.socket;
  // Each step that fails leaves a "Failed" line and the probe goes on with the next one.
  const auto step = [&probe](auto&& action) {
    try {
      action();
    } catch (const std::exception&) {
      ++probe.failedSteps;
    }
  };
  step([&] { socket.close(); });
  step([&] { socket.setLocalPort(0); });
  step([&] { socket.setRemoteHost(probe.address); });
  step([&] {
    if (probe.port < INT_MIN || probe.port > INT_MAX) {
      throw SocketError(socket_error::kAddressNotAvailable, "Port number out of range");
    }
    socket.setRemotePort(static_cast<int>(probe.port));
  });
  try {
    socket.connect();
  } catch (const SocketError& failure) {
    if (!IsRefusal(failure.number())) ++probe.failedSteps;
    probe.outcome = Outcome::kNotListed;  // nothing is under way to wait for
    return;
  } catch (const std::exception&) {
    ++probe.failedSteps;
    probe.outcome = Outcome::kNotListed;
    return;
  }
  slot.probe = &probe;
  slot.expired = false;
  slot.budget->setInterval(kProbeBudgetMs);
  slot.budget->setEnabled(true);
}

void ServerScan::SettleProbes() {
  for (Slot& slot : slots_) {
    if (slot.probe == nullptr) continue;
    const int state = slot.socket->state();
    Outcome outcome = Outcome::kNotListed;  // refused, failed or in any other state
    if (state == socket_state::kConnected) {
      outcome = Outcome::kAccepted;
    } else if (state == socket_state::kConnecting || state == socket_state::kClosed) {
      // Still on its way; a host that answers later than its budget is not listed.
      if (!slot.expired) continue;
    }
    slot.probe->outcome = outcome;
    slot.probe = nullptr;
    slot.budget->setEnabled(false);
    slot.socket->close();
  }
}

void ServerScan::DropProbes() {
  for (Slot& slot : slots_) {
    slot.probe = nullptr;
    slot.budget->setEnabled(false);
    slot.socket->close();
  }
  probes_.clear();
}

}  // namespace lanthorn
