// A configuration answer from the network, through the receive rules into the board table,
// the board list and the settings editor: the whole main window on fakes.
//
// Input: byte 0 picks the operation state (low three bits, modulo 6) and the transport (bit 3
// set: the direct relay connection, else a UDP datagram); the rest is what arrives.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/main_window.h"
#include "fake_platform.h"

namespace {

using lanthorn::frmNMCConf;
using lanthorn::testing::FakePlatform;

struct World {
  FakePlatform fake;
  std::unique_ptr<frmNMCConf> window;
  World() {
    window = std::make_unique<frmNMCConf>(
        fake.platform,
        [](lanthorn::frmState&) -> std::unique_ptr<lanthorn::StatusWindowView> { return nullptr; });
    window->Load();
  }
};

World& TheWorld() {
  static World world;
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  World& world = TheWorld();
  auto& boards = world.window->boards;
  auto& fields = world.window->configuration.fields;
  // A fresh list for every input, as a search makes it.
  boards.BoardTable.clear();
  fields.ListBoards.clear();
  boards.NextBoardIndex = 1;
  boards.BoardSelected = 0;
  boards.SelectedBoardKey.clear();
  world.fake.dialogs.messages.clear();
  boards.OperationState = (data[0] & 0x07) % 6;
  const lanthorn::Bytes arrival(data + 1, data + size);
  if ((data[0] & 0x08) != 0) {
    auto& direct = world.fake.sockets.socket("WinsockDirect(0)");
    direct.close();
    direct.setRemoteHost("127.0.0.1");
    direct.setRemotePort(1461);
    direct.connect();
    direct.CompleteConnect();
    direct.DeliverStream(arrival);
    direct.close();
  } else {
    world.fake.sockets.socket("WinsockUDP").DeliverDatagram(arrival);
  }
  // What the rules promise whatever arrived: the list and the table hold the same boards.
  if (fields.ListBoards.rows().size() != boards.BoardTable.size()) __builtin_trap();
  for (const auto& row : fields.ListBoards.rows()) {
    if (boards.BoardTable.count(row.key) != 1) __builtin_trap();
  }
  return 0;
}
