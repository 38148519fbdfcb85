#include "engine/announcement_listener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"

namespace lanthorn::testing {
namespace {

Bytes AnnouncementOf(unsigned port, std::size_t size = 20) {
  Bytes datagram(size, 0x41);
  datagram[8] = static_cast<std::uint8_t>(port >> 8);
  datagram[9] = static_cast<std::uint8_t>(port & 0xFF);
  return datagram;
}

class HeardLog : public AnnouncementEvents {
 public:
  void AnnouncementHeard(const Announcement& announcement) override {
    EXPECT_FALSE(cancelled) << announcement.entry << " after the cancel";
    EXPECT_EQ(announcement.entry, announcement.sender + ":" + std::to_string(announcement.port));
    entries.push_back(announcement.entry);
  }
  void AnnouncementsCancelled() override {
    EXPECT_FALSE(cancelled) << "cancelled twice";
    cancelled = true;
  }
  std::vector<std::string> entries;
  bool cancelled = false;
};

class AnnouncementListenerTest : public ::testing::Test {
 protected:
  bool announce(FakeSocket& socket, const std::string& sender, unsigned port,
                std::size_t size = 20) {
    return socket.DeliverDatagram(AnnouncementOf(port, size), sender);
  }
  FakePlatform fake;
  HeardLog log;
  AnnouncementListener listener{fake.sockets, log};
  FakeSocket& socket() { return fake.sockets.socket("Winsock1"); }
};

TEST_F(AnnouncementListenerTest, EachModuleOncePerStartByItsWholeEntry) {
  listener.Start();
  EXPECT_TRUE(listener.listening());
  EXPECT_EQ(socket().localPort(), kAnnouncementPort);
  announce(socket(), "10.0.0.5", 8080);
  announce(socket(), "10.0.0.5", 8080);
  announce(socket(), "10.0.0.5", 80);
  announce(socket(), "110.0.0.5", 80);
  announce(socket(), "10.0.0.5", 80, 163);  // not an announcement
  announce(socket(), "10.0.0.6", 80, 11);   // nor this
  EXPECT_EQ(log.entries,
            (std::vector<std::string>{"10.0.0.5:8080", "10.0.0.5:80", "110.0.0.5:80"}));

  // A new start forgets what was heard.
  listener.Start();
  announce(socket(), "10.0.0.5", 8080);
  EXPECT_EQ(log.entries.back(), "10.0.0.5:8080");
  EXPECT_EQ(log.entries.size(), 4u);
  EXPECT_FALSE(log.cancelled);
}

TEST_F(AnnouncementListenerTest, CancelLetsThePortGoAndNothingFollows) {
  listener.Cancel();  // off: nothing to report
  EXPECT_FALSE(log.cancelled);
  listener.Start();
  announce(socket(), "10.0.0.5", 80);
  listener.Cancel();
  EXPECT_TRUE(log.cancelled);
  EXPECT_FALSE(listener.listening());
  EXPECT_FALSE(announce(socket(), "10.0.0.7", 80));
  EXPECT_EQ(log.entries, std::vector<std::string>{"10.0.0.5:80"});
}

TEST_F(AnnouncementListenerTest, PortHeldElsewhereFailsTheStartAndLeavesItOff) {
  fake.sockets.HoldUdpPort(kAnnouncementPort);
  EXPECT_THROW(listener.Start(), SocketError);
  EXPECT_FALSE(listener.listening());
}

TEST_F(AnnouncementListenerTest, ListenersOnTwoPortsRunAtOnce) {
  HeardLog other_log;
  AnnouncementListener other(fake.sockets, other_log, "Other", 55556);
  listener.Start();
  other.Start();
  announce(socket(), "10.0.0.5", 80);
  announce(fake.sockets.socket("Other"), "10.0.0.5", 80);
  announce(fake.sockets.socket("Other"), "10.0.0.9", 81);
  EXPECT_EQ(log.entries, std::vector<std::string>{"10.0.0.5:80"});
  EXPECT_EQ(other_log.entries, (std::vector<std::string>{"10.0.0.5:80", "10.0.0.9:81"}));
}

TEST(AnnouncedPortTest, LengthRuleAndBigEndianPort) {
  struct Case {
    std::size_t size;
    std::optional<int> port;
  };
  for (const Case& c : {Case{11, std::nullopt}, Case{12, 0x1F90}, Case{162, 0x1F90},
                        Case{163, std::nullopt}, Case{164, 0x1F90}}) {
    EXPECT_EQ(AnnouncedPort(AnnouncementOf(0x1F90, c.size)), c.port) << c.size;
  }
  EXPECT_EQ(AnnouncedPort(AnnouncementOf(0xFFFF)), 65535);
  EXPECT_EQ(AnnouncedPort(Bytes{}), std::nullopt);
}

}  // namespace
}  // namespace lanthorn::testing
