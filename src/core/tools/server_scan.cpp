#include "tools/server_scan.h"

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

}  // namespace

std::string ScanPrefix(const std::string& scanAddress) {
  const auto dot = scanAddress.rfind('.');
  return dot == std::string::npos ? std::string() : scanAddress.substr(0, dot + 1);
}

ServerScan::ServerScan(WindowPlatform& platform, BrowserOpener& browser)
    : platform_(platform),
      browser_(browser),
      sweep_(platform.eventLoop, platform.sockets, *this, "Winsock2") {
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
    Command6.setCaption(kSearch);
    sweep_.Stop();
    return;
  }
  Label2.setForeColor(kBlack);
  Label2.setCaption(kHeading);
  Command6.setCaption(kStopSearch);
  ScanServers();
}

void ServerScan::ScanServers() {
  const std::uint64_t run = ++run_;
  Text1.setText("");
  Frame4.setCaption(kSearching);
  sweep_.Start(ScanPrefix(ScanAddress), *this);
  while (sweep_.running()) {
    platform_.eventLoop.waitForEvents();
    if (run != run_) return;
  }
  if (run != run_) return;
  Frame4.setCaption(kDoneSearch);
  Command6.setCaption(kSearch);
}

std::size_t ServerScan::PortCount() const { return Check1.size(); }

bool ServerScan::PortChosen(std::size_t index) { return Check1[index]->value() == 1; }

std::string ServerScan::PortText(std::size_t index) {
  return index == kOtherBox ? Text4.text() : kScanPortCaptions[index];
}

void ServerScan::SweepProbeNext(const SweepProbe& probe) {
  Frame4.setCaption(kSearchingPrefix + probe.address + ":" + probe.port_text);
}

void ServerScan::SweepProbeDone(const SweepResult& result) {
  for (int i = 0; i < result.failed_steps; ++i) {
    Text1.appendText(kFailedPrefix + result.probe.address + kLineEnd);
  }
  // Looked at after the probe's time is up and before its result is taken: the probe
  // under way when the user stops is never listed.
  if (Command6.caption() != kStopSearch) {
    sweep_.Cancel();
    return;
  }
  if (result.accepted) {
    Text1.appendText(result.probe.address + ":" + result.probe.port_text + kLineEnd);
  }
  MarkServersFound();
}

void ServerScan::SweepPortNotANumber(const std::string&) {
  ShowPlainMessage(platform_.dialogs, kImproperPort);
}

void ServerScan::MarkServersFound() {
  if (Text1.text().empty()) return;
  Label2.setForeColor(kBlue);
  Label2.setCaption(kOpenHint);
}

}  // namespace lanthorn
