#include "tools/server_scan.h"

#include "common/address_input.h"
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

}  // namespace

std::string ScanPrefix(const std::string& scan_address) {
  const auto dot = scan_address.rfind('.');
  return dot == std::string::npos ? std::string() : scan_address.substr(0, dot + 1);
}

ServerScan::ServerScan(WindowPlatform& platform, BrowserOpener& browser)
    : platform_(platform),
      browser_(browser),
      sweep_(platform.event_loop, platform.sockets, *this, "Winsock2") {
  for (std::size_t i = 0; i < Check1.size(); ++i) {
    Check1[i] = std::make_unique<CheckBox>("Check1_" + std::to_string(i));
    Check1[i]->SetCaption(kScanPortCaptions[i]);
  }
  Label2.SetCaption(kHeading);
  Text1.SetForeColor(kBlue);
  Text1.SetReadOnly(true);
  Frame6.SetCaption("Ports");
  Text4.SetText("8080");
  Label8.SetCaption("Other");
  Command6.SetCaption(kSearch);
  Label26.SetCaption("Enter PC or Gateway IP Address");
  Text3_0.SetGeometry({414, 124, 160, 26});

  Command6.clicked.connect([this] { Command6_Click(); });
  Text3_0.lost_focus.connect([this] { ScanAddress = Text3_0.text(); });
  Text3_0.double_clicked.connect([this] {
    if (ValidIP(platform_.dialogs, ScanAddress)) ScanAddress = Text3_0.text();
  });
  Text1.double_clicked_at.connect(
      [this](std::size_t position) { browser_.OpenInBrowser(EntryAt(Text1.text(), position)); });
  Text1.mouse_moved.connect([this] {
    if (!Text1.text().empty()) platform_.mouse_pointer.SetShape(PointerShape::kDefault);
  });
}

ServerScan::~ServerScan() = default;

void ServerScan::Load() { Check1[0]->SetValue(1); }

void ServerScan::Close() {
  ++run_;  // a scan waiting further up the stack has nothing left to report
  sweep_.Cancel();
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
    // The running scan takes this as its stop request once the probe it awaits is done;
    // meanwhile no further probe starts.
    Command6.SetCaption(kSearch);
    sweep_.Stop();
    return;
  }
  Label2.SetForeColor(kBlack);
  Label2.SetCaption(kHeading);
  Command6.SetCaption(kStopSearch);
  ScanServers();
}

void ServerScan::ScanServers() {
  const std::uint64_t run = ++run_;
  Text1.SetText("");
  Frame4.SetCaption(kSearching);
  sweep_.Start(ScanPrefix(ScanAddress), *this);
  while (sweep_.running()) {
    platform_.event_loop.WaitForEvents();
    if (run != run_) return;
  }
  if (run != run_) return;
  Frame4.SetCaption(kDoneSearch);
  Command6.SetCaption(kSearch);
}

std::size_t ServerScan::PortCount() const { return Check1.size(); }

bool ServerScan::PortChosen(std::size_t index) { return Check1[index]->value() == 1; }

std::string ServerScan::PortText(std::size_t index) {
  return index == kOtherBox ? Text4.text() : kScanPortCaptions[index];
}

void ServerScan::SweepProbeNext(const SweepProbe& probe) {
  Frame4.SetCaption(kSearchingPrefix + probe.address + ":" + probe.port_text);
}

void ServerScan::SweepProbeDone(const SweepResult& result) {
  for (int i = 0; i < result.failed_steps; ++i) {
    Text1.AppendText(kFailedPrefix + result.probe.address + kLineEnd);
  }
  // Looked at after the probe's time is up and before its result is taken: the probe
  // under way when the user stops is never listed.
  if (Command6.caption() != kStopSearch) {
    sweep_.Cancel();
    return;
  }
  if (result.accepted) {
    Text1.AppendText(result.probe.address + ":" + result.probe.port_text + kLineEnd);
  }
  MarkServersFound();
}

void ServerScan::SweepPortNotANumber(const std::string&) {
  ShowPlainMessage(platform_.dialogs, kImproperPort);
}

void ServerScan::MarkServersFound() {
  if (Text1.text().empty()) return;
  Label2.SetForeColor(kBlue);
  Label2.SetCaption(kOpenHint);
}

}  // namespace lanthorn
