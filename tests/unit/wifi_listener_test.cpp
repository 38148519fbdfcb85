#include "tools/wifi_listener.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace lanthorn::testing {
namespace {

// An announcement of `size` bytes carrying `port` at bytes 8 and 9.
Bytes Announcement(std::size_t size, unsigned port = 80) {
  Bytes datagram(size, 0x41);
  if (size >= 10) {
    datagram[8] = static_cast<std::uint8_t>(port >> 8);
    datagram[9] = static_cast<std::uint8_t>(port & 0xFF);
  }
  return datagram;
}

class WifiListenerTest : public AppFixture {
 protected:
  WifiListener& listener() { return app->wifi_listener; }
  FakeSocket& socket() { return fake.sockets.socket("Winsock1"); }
  bool announce(const std::string& sender, unsigned port, std::size_t size = 20) {
    return socket().DeliverDatagram(Announcement(size, port), sender);
  }
};

TEST_F(WifiListenerTest, SwitchingOnAndOffShowsTheStateAndKeepsTheListUntilTheNextStart) {
  EXPECT_EQ(listener().Command5.caption(), "Search");
  EXPECT_EQ(listener().Frame5.caption(), "");
  EXPECT_EQ(listener().Label7.caption(), "Search ZANTE WiFi");

  listener().Command5.click();
  EXPECT_EQ(socket().state(), socket_state::kOpen);
  EXPECT_EQ(socket().localPort(), 55555);
  EXPECT_EQ(listener().Command5.caption(), "Stop Search");
  EXPECT_EQ(listener().Frame5.caption(), "Search Active");
  EXPECT_EQ(listener().Label7.ForeColor(), 0x000000u);

  ASSERT_TRUE(announce("192.168.1.31", 80));
  EXPECT_EQ(listener().Text2.text(), "192.168.1.31:80\r\n");
  EXPECT_EQ(listener().Label7.caption(), "Double click IP address to open in browser");
  EXPECT_EQ(listener().Label7.ForeColor(), 0x0000FFu);

  listener().Command5.click();
  EXPECT_EQ(socket().state(), socket_state::kClosed);
  EXPECT_EQ(listener().Command5.caption(), "Search");
  EXPECT_EQ(listener().Frame5.caption(), "Search Stopped");
  EXPECT_EQ(listener().Text2.text(), "192.168.1.31:80\r\n");
  EXPECT_EQ(listener().Label7.ForeColor(), 0x0000FFu);
  EXPECT_FALSE(announce("192.168.1.32", 80));  // never seen while off

  listener().Command5.click();
  EXPECT_EQ(listener().Text2.text(), "");
  EXPECT_EQ(listener().Label7.caption(), "Search ZANTE WiFi");
  EXPECT_EQ(listener().Label7.ForeColor(), 0x000000u);
  ASSERT_TRUE(announce("192.168.1.31", 80));  // listed again after a restart
  EXPECT_EQ(listener().Text2.text(), "192.168.1.31:80\r\n");
}

TEST_F(WifiListenerTest, LengthFilterAndPortBytes) {
  listener().Command5.click();
  const std::vector<std::pair<std::size_t, bool>> sizes = {{0, false},  {9, false},  {11, false},
                                                           {12, true},  {162, true}, {163, false},
                                                           {164, true}, {1500, true}};
  std::string expected;
  unsigned port = 1000;
  for (const auto& [size, used] : sizes) {
    ASSERT_TRUE(announce("10.0.0.1", ++port, size));
    if (used) expected += "10.0.0.1:" + std::to_string(port) + "\r\n";
  }
  EXPECT_EQ(listener().Text2.text(), expected);

  EXPECT_EQ(AnnouncementEntry(Announcement(12, 0x1F90), "10.0.0.2"), "10.0.0.2:8080");
  EXPECT_EQ(AnnouncementEntry(Announcement(12, 0xFFFF), "10.0.0.2"), "10.0.0.2:65535");
  EXPECT_EQ(AnnouncementEntry(Announcement(12, 0), "10.0.0.2"), "10.0.0.2:0");
}

TEST_F(WifiListenerTest, RepeatsAreDroppedButWholeEntriesDecide) {
  listener().Command5.click();
  announce("10.0.0.5", 8080);
  announce("10.0.0.5", 8080);
  announce("10.0.0.5", 80);  // a substring of 10.0.0.5:8080, but another module
  announce("110.0.0.5", 80);
  announce("10.0.0.5", 80);
  announce("0.0.0.5", 80);  // a substring of 10.0.0.5:80
  EXPECT_EQ(listener().Text2.text(),
            "10.0.0.5:8080\r\n10.0.0.5:80\r\n110.0.0.5:80\r\n0.0.0.5:80\r\n");
}

TEST_F(WifiListenerTest, ABurstOfDistinctAnnouncementsIsListedEachOnce) {
  listener().Command5.click();
  std::vector<std::string> sent;
  for (int i = 0; i < 5000; ++i) {
    const std::string sender =
        "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    announce(sender, 80);
    announce(sender, 80);
    sent.push_back(sender + ":80\r\n");
  }
  std::string expected;
  for (const std::string& line : sent) expected += line;
  EXPECT_EQ(listener().Text2.text(), expected);
}

TEST_F(WifiListenerTest, AnyDatagramIsHandledWithoutHarm) {
  listener().Command5.click();
  std::mt19937 random(5);
  for (int i = 0; i < 2000; ++i) {
    Bytes datagram(random() % 1501);
    for (auto& byte : datagram) byte = static_cast<std::uint8_t>(random());
    ASSERT_TRUE(socket().DeliverDatagram(datagram, "10.2.0." + std::to_string(random() % 256)));
  }
  // Every listed line is an address and a port.
  const std::string& text = listener().Text2.text();
  EXPECT_FALSE(text.empty());
  for (std::size_t start = 0; start < text.size();) {
    const auto end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text.compare(start, 7, "10.2.0."), 0);
    EXPECT_NE(text.substr(start, end - start).find(':'), std::string::npos);
    start = end + 2;
  }
}

TEST_F(WifiListenerTest, PortHeldElsewhereIsReportedAndTheListenerStaysOff) {
  fake.sockets.HoldUdpPort(55555);
  listener().Command5.click();
  ASSERT_EQ(fake.dialogs.messages.size(), 1u);
  const MessageBoxRequest& box = fake.dialogs.messages[0];
  EXPECT_EQ(box.text, "UDP port 55555 is in use by another program.");
  EXPECT_EQ(box.title, "Lanthorn Configurator");
  EXPECT_EQ(box.icon, MessageIcon::kNone);
  EXPECT_EQ(box.buttons, MessageButtons::kOk);
  EXPECT_EQ(socket().state(), socket_state::kClosed);
  EXPECT_EQ(listener().Command5.caption(), "Search");
  EXPECT_EQ(listener().Frame5.caption(), "");
}

TEST_F(WifiListenerTest, ExitLetsThePortGo) {
  listener().Command5.click();
  EXPECT_THROW(app->Command3.click(), ProgramEnded);
  EXPECT_EQ(socket().state(), socket_state::kClosed);
}

TEST_F(WifiListenerTest, DoubleClickOnAnEntryOpensIt) {
  listener().Command5.click();
  announce("192.168.1.20", 8000);
  announce("192.168.1.31", 80);
  listener().Text2.double_clicked_at.notify(25);
  ASSERT_EQ(fake.shell.starts.size(), 1u);
  EXPECT_EQ(fake.shell.starts[0].arguments, std::vector<std::string>{"192.168.1.31:80"});
}

}  // namespace
}  // namespace lanthorn::testing
