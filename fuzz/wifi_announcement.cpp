// WiFi announcements from the network into panel 2's list, and a double-click on it.
//
// Input: announcements, each 4 bytes of sender address, a 2-byte big-endian length and that
// many datagram bytes (fewer when the input ends first); the last two bytes of the input
// also pick where the list is double-clicked.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/window_services.h"
#include "engine/announcement_listener.h"
#include "fake_platform.h"
#include "tools/wifi_listener.h"

namespace {

struct RecordingBrowser : lanthorn::BrowserOpener {
  void OpenInBrowser(const std::string& address) override { opened.push_back(address); }
  std::vector<std::string> opened;
};

std::string AddressOf(const std::uint8_t* bytes) {
  return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
         std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
}

struct World {
  lanthorn::testing::FakePlatform fake;
  RecordingBrowser browser;
  lanthorn::WifiListener listener{fake.platform, browser};
};

World& TheWorld() {
  static World world;
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& world = TheWorld();
  lanthorn::WifiListener& listener = world.listener;
  RecordingBrowser& browser = world.browser;
  // "Stop Search" then "Search": an empty list and nothing heard, as a new start gives.
  if (listener.Command5.caption() == "Stop Search") listener.Command5.click();
  listener.Command5.click();
  if (!listener.Text2.text().empty()) __builtin_trap();
  browser.opened.clear();
  auto& socket = world.fake.sockets.socket("Winsock1");

  // What the list must hold: each entry once, in the order it first came.
  std::string expected;
  std::unordered_set<std::string> seen;
  std::size_t at = 0;
  while (size - at >= 6) {
    const std::string sender = AddressOf(data + at);
    std::size_t length = data[at + 4] * 256u + data[at + 5];
    at += 6;
    if (length > size - at) length = size - at;
    const lanthorn::Bytes datagram(data + at, data + at + length);
    at += length;
    if (!socket.DeliverDatagram(datagram, sender)) __builtin_trap();
    const std::optional<std::string> entry = lanthorn::AnnouncementEntry(datagram, sender);
    if (entry.has_value() != (length >= 12 && length != 163)) __builtin_trap();
    if (entry && entry != sender + ":" + std::to_string(datagram[8] * 256u + datagram[9])) {
      __builtin_trap();
    }
    if (entry && seen.insert(*entry).second) expected += *entry + "\r\n";
  }
  const std::string& text = listener.Text2.text();
  if (text != expected) __builtin_trap();

  if (size >= 2 && !text.empty()) {
    const std::size_t position = (data[size - 2] * 256u + data[size - 1]) % (text.size() + 1);
    listener.Text2.double_clicked_at.notify(position);
    // A click names a listed entry or nothing.
    if (browser.opened.size() > 1) __builtin_trap();
    if (browser.opened.size() == 1 && !browser.opened.front().empty() &&
        seen.count(browser.opened.front()) == 0) {
      __builtin_trap();
    }
  }
  return 0;
}
