#include "tools/server_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_fixture.h"
#include "common/address_input.h"
#include "protocol/address_text.h"

namespace lanthorn::testing {
namespace {

struct Attempt {
  std::string host;
  int port;
};

// Plays the hosts of the scanned /24 behind the fake sockets: some accept after a delay,
// some refuse at once, the rest never answer.
class FakeHosts {
 public:
  explicit FakeHosts(FakePlatform& fake) : fake_(fake) {
    fake.sockets.OnConnect([this](FakeSocket& socket) { connecting(socket); });
  }

  std::map<std::pair<std::string, int>, int> accept_after;  // host and port -> ms
  std::set<std::string> refusing;
  std::vector<Attempt> attempts;
  int most_under_way = 0;

 private:
  void connecting(FakeSocket& socket) {
    attempts.push_back({socket.remoteHost(), socket.remotePort()});
    int under_way = fake_.sockets.socket("Winsock2").state() == socket_state::kConnecting;
    for (int i = 1; i < kProbesInFlight; ++i) {
      under_way += fake_.sockets.socket("Winsock2_probe" + std::to_string(i)).state() ==
                   socket_state::kConnecting;
    }
    most_under_way = std::max(most_under_way, under_way);
    const int attempt = socket.ConnectCalls();
    const auto still = [&socket, attempt] {
      return socket.ConnectCalls() == attempt && socket.state() == socket_state::kConnecting;
    };
    auto accept = accept_after.find({socket.remoteHost(), socket.remotePort()});
    if (accept != accept_after.end()) {
      fake_.loop.ScheduleAfter(accept->second, [&socket, still] {
        if (still()) socket.CompleteConnect();
      });
    } else if (refusing.count(socket.remoteHost()) != 0) {
      fake_.loop.ScheduleAfter(0, [&socket, still] {
        if (still()) socket.RaiseError();
      });
    }
  }

  FakePlatform& fake_;
};

class ServerScanTest : public AppFixture {
 protected:
  ServerScan& scan() { return app->server_scan; }

  // The user types the address, and clicking "Search" takes the focus from the box.
  void TypeAddress(const std::string& address) {
    scan().Text3_0.SetText(address);
    scan().Text3_0.lost_focus.notify();
  }
  void tick(const std::vector<int>& boxes) {
    for (auto& box : scan().Check1) box->SetValue(0);
    for (int box : boxes) scan().Check1[static_cast<std::size_t>(box)]->SetValue(1);
  }
  void ClickAt(std::int64_t time, Button& button) {
    fake.loop.ScheduleAt(time, [&button] { button.click(); });
  }

  FakeHosts hosts{fake};
};

TEST_F(ServerScanTest, ListsAcceptingHostsByPortThenHostWithinEachProbesBudget) {
  TypeAddress("10.0.0.77");
  tick({0, 1, 4});
  hosts.accept_after = {{{"10.0.0.200", 80}, 90}, {{"10.0.0.3", 80}, 10}, {{"10.0.0.7", 8000}, 50},
                        {{"10.0.0.5", 8080}, 1},  {{"10.0.0.9", 80}, 94}, {{"10.0.0.10", 80}, 96},
                        {{"10.0.0.11", 8001}, 1}};  // 8001 is not ticked
  hosts.refusing = {"10.0.0.4", "10.0.0.255"};

  scan().Command6.click();

  EXPECT_EQ(scan().Text1.text(),
            "10.0.0.3:80\r\n10.0.0.9:80\r\n10.0.0.200:80\r\n10.0.0.7:8000\r\n10.0.0.5:8080\r\n");
  EXPECT_EQ(scan().Frame4.caption(), "Done Search");
  EXPECT_EQ(scan().Command6.caption(), "Search");
  EXPECT_EQ(scan().Label2.caption(), "Double click IP address to open in browser");
  EXPECT_EQ(scan().Label2.ForeColor(), 0x0000FFu);
  // Every host 1..255 once per ticked port, in sweep order, many at a time.
  ASSERT_EQ(hosts.attempts.size(), 3u * 255u);
  for (std::size_t i = 0; i < hosts.attempts.size(); ++i) {
    const int ports[] = {80, 8000, 8080};
    EXPECT_EQ(hosts.attempts[i].host, "10.0.0." + std::to_string(i % 255 + 1));
    EXPECT_EQ(hosts.attempts[i].port, ports[i / 255]);
  }
  EXPECT_GT(hosts.most_under_way, 1);
  EXPECT_LE(hosts.most_under_way, kProbesInFlight);
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

TEST_F(ServerScanTest, ProgressShowsEachProbeAsItIsReported) {
  TypeAddress("192.168.1.");  // three dots: valid, prefix 192.168.1.
  std::vector<std::string> captions;
  scan().Frame4.changed.connect([&] { captions.push_back(scan().Frame4.caption()); });

  scan().Command6.click();

  ASSERT_EQ(captions.size(), 257u);
  EXPECT_EQ(captions.front(), "Searching...");
  for (int n = 1; n <= 255; ++n) {
    EXPECT_EQ(captions[static_cast<std::size_t>(n)],
              "Searching: 192.168.1." + std::to_string(n) + ":80");
  }
  EXPECT_EQ(captions.back(), "Done Search");
  EXPECT_EQ(scan().Label2.ForeColor(), 0x000000u);
  EXPECT_EQ(scan().Label2.caption(), "Search Available Servers on Network");
}

TEST_F(ServerScanTest, StopListsNothingFromTheProbeUnderWayOnwardAndLaunchesNoMore) {
  TypeAddress("10.0.0.1");
  hosts.accept_after = {{{"10.0.0.1", 80}, 5}, {{"10.0.0.3", 80}, 5}, {{"10.0.0.40", 80}, 5}};
  std::size_t attempts_at_stop = 0;
  // Host 2 is silent: at 50 ms it is the probe being reported, its budget still running.
  fake.loop.ScheduleAt(50, [&] {
    EXPECT_EQ(scan().Frame4.caption(), "Searching: 10.0.0.2:80");
    attempts_at_stop = hosts.attempts.size();
    scan().Command6.click();
    EXPECT_EQ(scan().Command6.caption(), "Search");
  });

  scan().Command6.click();

  EXPECT_EQ(scan().Text1.text(), "10.0.0.1:80\r\n");
  EXPECT_EQ(hosts.attempts.size(), attempts_at_stop);
  EXPECT_EQ(scan().Frame4.caption(), "Done Search");
  EXPECT_EQ(scan().Command6.caption(), "Search");
  EXPECT_EQ(fake.sockets.socket("Winsock2").state(), socket_state::kClosed);
}

TEST_F(ServerScanTest, StopRequestPassesTheAddressChecksFirst) {
  TypeAddress("10.0.0.1");
  fake.loop.ScheduleAt(20, [&] {
    scan().Text3_0.SetText("");
    scan().Command6.click();  // answered with the message; the scan goes on
  });
  scan().Command6.click();
  EXPECT_EQ(fake.dialogs.texts(), std::vector<std::string>{kAddressRequired});
  EXPECT_EQ(hosts.attempts.size(), 255u);
  EXPECT_EQ(scan().Frame4.caption(), "Done Search");
}

TEST_F(ServerScanTest, ExitDuringAScanEndsTheProgramAtOnce) {
  TypeAddress("10.0.0.1");
  ClickAt(30, app->Command3);
  EXPECT_THROW(scan().Command6.click(), ProgramEnded);
  EXPECT_TRUE(fake.loop.program_ended());
  EXPECT_EQ(fake.sockets.socket("Winsock2").state(), socket_state::kClosed);
  EXPECT_LT(hosts.attempts.size(), 255u);
}

struct RefusedCase {
  const char* name;
  std::string box;
  std::string scan_address;
  std::vector<int> boxes;
  std::vector<std::string> messages;
  std::size_t attempts;
};

TEST_F(ServerScanTest, MessagesForWhatCannotBeScanned) {
  const std::vector<RefusedCase> cases = {
      {"empty box", "", "10.0.0.1", {0}, {kAddressRequired}, 0},
      {"three parts", "10.0.0", "10.0.0", {0}, {"Invalid IP Address.", kAddressInvalid}, 0},
      {"five parts", "1.2.3.4.5", "1.2.3.4.5", {0}, {"Invalid IP Address.", kAddressInvalid}, 0},
      {"no box ticked", "10.0.0.1", "10.0.0.1", {}, {}, 0},
      {"other not a number", "10.0.0.1", "10.0.0.1", {4}, {kImproperPort}, 0},
      {"80 then a bad other", "10.0.0.1", "10.0.0.1", {0, 4}, {kImproperPort}, 255},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake.dialogs.messages.clear();
    hosts.attempts.clear();
    scan().Text3_0.SetText(c.box);
    scan().ScanAddress = c.scan_address;
    scan().Text4.SetText("80a");
    tick(c.boxes);
    std::size_t attempts_at_message = 0;
    fake.dialogs.on_message = [&](const MessageBoxRequest&) {
      attempts_at_message = hosts.attempts.size();
    };
    scan().Command6.click();
    EXPECT_EQ(fake.dialogs.texts(), c.messages);
    EXPECT_EQ(hosts.attempts.size(), c.attempts);
    EXPECT_EQ(scan().Command6.caption(), "Search");
    EXPECT_EQ(scan().Text1.text(), "");
    if (!c.messages.empty() && c.messages.back() == kImproperPort) {
      // Only once port 80 has been swept and reported does the message come.
      EXPECT_EQ(attempts_at_message, c.attempts);
      EXPECT_EQ(fake.dialogs.messages.back().title, "Lanthorn Configurator");
      EXPECT_EQ(fake.dialogs.messages.back().icon, MessageIcon::kNone);
      EXPECT_EQ(scan().Frame4.caption(), "Done Search");
    }
    if (c.messages.size() == 2) {
      EXPECT_EQ(fake.dialogs.messages[0].icon, MessageIcon::kInformation);
      EXPECT_EQ(fake.dialogs.messages[1].icon, MessageIcon::kNone);
    }
  }
}

TEST_F(ServerScanTest, FailedStepsLeaveALineButARefusedConnectDoesNot) {
  TypeAddress("10.0.0.1");
  fake.sockets.socket("Winsock2").FailNext("connect", socket_error::kInvalidOperation);
  hosts.accept_after = {{{"10.0.0.2", 80}, 1}};
  scan().Command6.click();
  EXPECT_EQ(scan().Text1.text(), "Failed 10.0.0.1\r\n10.0.0.2:80\r\n");

  fake.sockets.socket("Winsock2").FailNext("connect", socket_error::kConnectionRefused);
  hosts.accept_after.clear();
  scan().Command6.click();
  EXPECT_EQ(scan().Text1.text(), "");
  EXPECT_EQ(scan().Label2.caption(), "Search Available Servers on Network");
}

TEST_F(ServerScanTest, OtherPortOutOfRangeFailsEachProbeAndTurnsTheHeadingBlue) {
  TypeAddress("10.0.0.1");
  tick({4});
  scan().Text4.SetText(" 70000 ");
  scan().Command6.click();
  std::string expected;
  for (int n = 1; n <= 255; ++n) expected += "Failed 10.0.0." + std::to_string(n) + "\r\n";
  EXPECT_EQ(scan().Text1.text(), expected);
  EXPECT_EQ(scan().Label2.ForeColor(), 0x0000FFu);
}

TEST_F(ServerScanTest, OtherPortTextIsReadAsEachProbeIsLaunched) {
  TypeAddress("10.0.0.1");
  tick({4});
  hosts.accept_after = {{{"10.0.0.254", 9090}, 1}, {{"10.0.0.254", 8080}, 1}};
  fake.loop.ScheduleAt(50, [&] { scan().Text4.SetText("9090"); });
  scan().Command6.click();
  std::size_t switched = 0;
  while (switched < hosts.attempts.size() && hosts.attempts[switched].port == 8080) ++switched;
  EXPECT_GT(switched, 0u);
  EXPECT_LT(switched, 254u);
  for (std::size_t i = switched; i < hosts.attempts.size(); ++i) {
    EXPECT_EQ(hosts.attempts[i].port, 9090);
  }
  EXPECT_EQ(scan().Text1.text(), "10.0.0.254:9090\r\n");
}

TEST_F(ServerScanTest, AddressBoxFeedsTheScanAddress) {
  scan().Text3_0.SetText("10.1.2.3");
  EXPECT_EQ(scan().ScanAddress, "");  // the box has not lost the focus yet
  scan().Text3_0.double_clicked.notify();
  EXPECT_EQ(fake.dialogs.texts(), std::vector<std::string>{"Invalid IP Address."});
  EXPECT_EQ(scan().ScanAddress, "");

  scan().Text3_0.lost_focus.notify();
  EXPECT_EQ(scan().ScanAddress, "10.1.2.3");
  scan().Text3_0.SetText("10.9.9.9");
  scan().Text3_0.double_clicked.notify();
  EXPECT_EQ(scan().ScanAddress, "10.9.9.9");
  EXPECT_EQ(fake.dialogs.messages.size(), 1u);
}

TEST_F(ServerScanTest, StartUpTicksPort80AndPutsLookupUnderTheAddressBox) {
  EXPECT_EQ(scan().Check1[0]->value(), 1);
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(scan().Check1[i]->value(), 0);
  EXPECT_EQ(scan().Text4.text(), "8080");
  const Geometry& box = scan().Text3_0.geometry();
  const Geometry& button = app->address_lookup.Command7.geometry();
  EXPECT_GE(box.left, 0);
  EXPECT_EQ(button.left, box.left);
  EXPECT_EQ(button.width, box.width);
  EXPECT_GT(button.top, box.top);
}

TEST_F(ServerScanTest, DoubleClickOnAResultOpensTheWholeEntry) {
  TypeAddress("10.0.0.1");
  hosts.accept_after = {{{"10.0.0.3", 80}, 1}, {{"10.0.0.200", 80}, 1}};
  scan().Command6.click();
  ASSERT_EQ(scan().Text1.text(), "10.0.0.3:80\r\n10.0.0.200:80\r\n");
  scan().Text1.double_clicked_at.notify(20);  // on the "2" of ".200"
  ASSERT_EQ(fake.shell.starts.size(), 1u);
  EXPECT_EQ(fake.shell.starts[0].arguments, std::vector<std::string>{"10.0.0.200:80"});
}

TEST(ScanTextTest, PrefixesPortsAndEntries) {
  EXPECT_EQ(ScanPrefix("192.168.1.77"), "192.168.1.");
  EXPECT_EQ(ScanPrefix("192.168.1."), "192.168.1.");
  EXPECT_EQ(ScanPrefix("nodots"), "");

  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> ports = {
      {"8080", 8080},
      {" 8080 ", 8080},
      {"+80", 80},
      {"-1", -1},
      {"70000", 70000},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"80a", std::nullopt},
      {"8.5", std::nullopt},
      {"-", std::nullopt},
      {"99999999999999999999999", std::nullopt}};
  for (const auto& [text, number] : ports) EXPECT_EQ(PortNumber(text), number) << text;

  for (const auto& [text, four] : std::vector<std::pair<std::string, bool>>{
           {"a.b.c.d", true}, {"...", true}, {"1.2.3", false}, {"1.2.3.4.5", false}, {"", false}}) {
    EXPECT_EQ(HasFourParts(text), four) << text;
  }

  const std::string text = "10.0.0.3:80\r\n192.168.1.20:8000\r\nFailed 10.0.0.9\r\n\r\n";
  const std::vector<std::pair<std::size_t, std::string>> entries = {
      {0, "10.0.0.3:80"},
      {5, "10.0.0.3:80"},
      {11, "10.0.0.3:80"},  // just behind
      {12, ""},
      {13, "192.168.1.20:8000"},
      {22, "192.168.1.20:8000"},
      {33, "Failed"},
      {38, "Failed"},
      {39, "10.0.0.9"},
      {50, ""},
      {999, ""}};
  for (const auto& [position, entry] : entries) {
    EXPECT_EQ(EntryAt(text, position), entry) << position;
  }
  EXPECT_EQ(EntryAt("", 0), "");
  EXPECT_EQ(EntryAt("1.2.3.4:80", 10), "1.2.3.4:80");
}

TEST(AddressTextTest, OneReadingOfDottedTextUnderEveryRule) {
  using Parts = std::vector<std::string_view>;
  EXPECT_EQ(AddressParts("10.77.0.1"), (Parts{"10", "77", "0", "1"}));
  EXPECT_EQ(AddressParts("1..2."), (Parts{"1", "", "2", ""}));
  EXPECT_EQ(AddressParts(""), (Parts{""}));
  EXPECT_EQ(AddressParts("10.77.0.1/24"), (Parts{"10", "77", "0", "1/24"}));

  const std::vector<std::pair<std::string_view, std::optional<int>>> octets = {
      {"0", 0},
      {"255", 255},
      {"007", 7},
      {"0000000255", 255},
      {"256", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1a", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& [part, value] : octets) {
    const std::optional<std::uint8_t> octet = DecimalOctet(part);
    EXPECT_EQ(octet ? std::optional<int>(*octet) : std::nullopt, value) << part;
  }
}

}  // namespace
}  // namespace lanthorn::testing
