#include <gtest/gtest.h>

#include <string>

#include "qt/qt_socket.h"
#include "qt_test_support.h"

namespace lanthorn::testing {
namespace {

// Only inside scripts/private-lan.sh: a broadcast must never reach a real network.
bool InsidePrivateLan() { return qgetenv("LANTHORN_PRIVATE_LAN") == "ready"; }

// The address of the private LAN's own interface.
constexpr char kPrivateLanAddress[] = "10.77.0.1";

TEST(PrivateLan, BroadcastFromPort5001ReachesPort1460_AndTheAnswerComesBack) {
  if (!InsidePrivateLan()) GTEST_SKIP() << "broadcasts run only inside scripts/private-lan.sh";
  QtSocketFactory factory;
  auto board = factory.CreateSocket(SocketProtocol::kUdp, "board");
  board->setLocalPort(1460);
  board->bind();
  auto configurator = factory.CreateSocket(SocketProtocol::kUdp, "WinsockUDP");
  configurator->setLocalPort(5001);
  configurator->setRemoteHost("255.255.255.255");
  configurator->setRemotePort(1460);
  configurator->bind();

  std::string heard, heard_from;
  SocketHandlers board_handlers;
  board_handlers.data_arrival = [&](long bytes) {
    heard = TextOf(board->getData(bytes));
    heard_from = board->remoteHostIP();
    board->setRemoteHost(heard_from);
    board->setRemotePort(5001);
    board->sendData(BytesOf("IMIN"));
  };
  board->SetHandlers(board_handlers);
  std::string answer, answer_from;
  SocketHandlers configurator_handlers;
  configurator_handlers.data_arrival = [&](long bytes) {
    answer = TextOf(configurator->getData(bytes));
    answer_from = configurator->remoteHostIP();
  };
  configurator->SetHandlers(configurator_handlers);

  configurator->sendData(BytesOf("FIND"));
  ASSERT_TRUE(WaitUntil([&] { return !answer.empty(); }));
  EXPECT_EQ(heard, "FIND");
  EXPECT_EQ(heard_from, kPrivateLanAddress);
  EXPECT_EQ(answer, "IMIN");
  EXPECT_EQ(answer_from, kPrivateLanAddress);
}

}  // namespace
}  // namespace lanthorn::testing
