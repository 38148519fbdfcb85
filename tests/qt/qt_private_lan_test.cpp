#include <gtest/gtest.h>

#include <string>

#include "qt/qt_socket.h"
#include "qt_test_support.h"

namespace lanthorn::testing {
namespace {

// Only inside scripts/private-lan.sh: a broadcast must never reach a real network.
bool insidePrivateLan() { return qgetenv("LANTHORN_PRIVATE_LAN") == "ready"; }

// The address of the private LAN's own interface.
constexpr char kPrivateLanAddress[] = "10.77.0.1";

TEST(PrivateLan, BroadcastFromPort5001ReachesPort1460_AndTheAnswerComesBack) {
  if (!insidePrivateLan()) GTEST_SKIP() << "broadcasts run only inside scripts/private-lan.sh";
  QtSocketFactory factory;
  auto board = factory.createSocket(SocketProtocol::Udp, "board");
  board->setLocalPort(1460);
  board->bind();
  auto configurator = factory.createSocket(SocketProtocol::Udp, "WinsockUDP");
  configurator->setLocalPort(5001);
  configurator->setRemoteHost("255.255.255.255");
  configurator->setRemotePort(1460);
  configurator->bind();

  std::string heard, heard_from;
  SocketHandlers board_handlers;
  board_handlers.dataArrival = [&](long bytes) {
    heard = textOf(board->getData(bytes));
    heard_from = board->remoteHostIP();
    board->setRemoteHost(heard_from);
    board->setRemotePort(5001);
    board->sendData(bytesOf("IMIN"));
  };
  board->setHandlers(board_handlers);
  std::string answer, answer_from;
  SocketHandlers configurator_handlers;
  configurator_handlers.dataArrival = [&](long bytes) {
    answer = textOf(configurator->getData(bytes));
    answer_from = configurator->remoteHostIP();
  };
  configurator->setHandlers(configurator_handlers);

  configurator->sendData(bytesOf("FIND"));
  ASSERT_TRUE(waitUntil([&] { return !answer.empty(); }));
  EXPECT_EQ(heard, "FIND");
  EXPECT_EQ(heard_from, kPrivateLanAddress);
  EXPECT_EQ(answer, "IMIN");
  EXPECT_EQ(answer_from, kPrivateLanAddress);
}

}  // namespace
}  // namespace lanthorn::testing
