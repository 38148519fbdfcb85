#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <random>
#include <thread>

#include "controls/colors.h"
#include "fake_network_interfaces.h"
#include "fake_platform.h"
#include "pty_helpers.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_serial_port.h"
#include "qt/qt_settings_store.h"
#include "qt/qt_socket.h"
#include "qt_test_support.h"
#include "serial/com_port.h"
#include "serial/tcp_relay.h"

namespace lanthorn::testing {
namespace {

constexpr std::size_t kTenMiB = 10 * 1024 * 1024;

// Handles events until `done` holds; gives up after two minutes. No measure of speed.
bool WaitLong(const std::function<bool()>& done) {
  QTimer heartbeat;
  heartbeat.start(10);
  QDeadlineTimer deadline(120000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

class SettleDelay : public Delay {
 public:
  void Dly(int dlytime) override { settle(dlytime); }
};

class NoBrowser : public BrowserOpener {
 public:
  void OpenInBrowser(const std::string&) override {}
};

// The serial bridge on real pseudo-terminals and real loopback sockets, with scripted
// dialogs. Every COM number is mapped, so no serial device of the machine is opened.
class SerialBridgeOnPtyTest : public ::testing::Test {
 protected:
  SerialBridgeOnPtyTest() {
    for (int n = 1; n <= kComPortCount; ++n) {
      map(n, missing.filePath("ttyNone" + QString::number(n)).toStdString());
    }
    map(1, pty.path);
  }
  ~SerialBridgeOnPtyTest() override {
    for (int fd : clients) ::close(fd);
  }

  void map(int com_number, const std::string& path) {
    settings.SaveSetting("ZANTE", "ComPorts", "COM" + std::to_string(com_number), path);
  }
  void OpenCom1() {
    com.SelectedComPort = 1;
    com.Command20_0.click();
    ASSERT_TRUE(engine.PortOpen()) << ::testing::PrintToString(dialogs.texts());
  }
  // Listens on a free high port and connects one client.
  int ListenAndConnect() {
    relay_port = FreeLoopbackPort();
    relay.Text24_0.SetText(std::to_string(relay_port));
    relay.Command25_0.click();
    EXPECT_EQ(engine.RelayState(), socket_state::kListening);
    const int client = ConnectLoopbackClient(relay_port);
    EXPECT_GE(client, 0);
    clients.push_back(client);
    EXPECT_TRUE(WaitUntil([&] { return engine.RelayState() == socket_state::kConnected; }));
    return client;
  }
  // A few bytes each way, for checks that the path still works.
  void ExpectRelays(int client, int master, const std::string& tag) {
    const Bytes up = BytesOf("up:" + tag + std::string(1, '\0'));
    const Bytes down = BytesOf("down:" + tag + std::string(1, '\0'));
    Bytes at_device, at_client;
    std::thread t([&] {
      WriteAll(client, up);
      at_device = ReadCount(master, up.size());
      WriteAll(master, down);
      at_client = ReadCount(client, down.size());
    });
    std::atomic<bool> done{false};
    std::thread waiter([&] {
      t.join();
      done = true;
    });
    WaitLong([&] { return done.load(); });
    waiter.join();
    EXPECT_EQ(at_device, up) << tag;
    EXPECT_EQ(at_client, down) << tag;
  }

  QTemporaryDir settings_dir;
  QTemporaryDir missing;
  Pty pty;
  QtEventLoop loop;
  QtSocketFactory sockets;
  QtSettingsStore settings{settings_dir.path()};
  FakeDialogs dialogs;
  FakeMousePointer pointer;
  FakeShell shell;
  QtSerialPortFactory serial_ports;
  FakeNetworkInterfaces interfaces;
  FakeFiles files;
  RecordingDiagnostics diagnostics;
  WindowPlatform platform{
      {loop, sockets, settings, shell, serial_ports, interfaces, files, diagnostics},
      dialogs,
      pointer};
  SettleDelay delay;
  NoBrowser browser;
  WindowState window{"frmNMCConf"};
  ComPort com{platform, delay, engine, window};
  TcpRelay relay{platform, engine, browser};
  SerialRelay engine{serial_ports, sockets, com, relay};
  int relay_port = 0;
  std::vector<int> clients;
};

TEST_F(SerialBridgeOnPtyTest, SearchFindsOnlyTheMappedTerminals) {
  Pty second;
  map(5, second.path);
  com.Command28.click();
  std::vector<std::string> listed;
  for (const ListRow& row : com.List23.rows()) listed.push_back(row.text);
  EXPECT_EQ(listed, (std::vector<std::string>{"1", "5"}));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SerialBridgeOnPtyTest, OpenSetsTheLineAsTheDeviceSeesIt) {
  OpenCom1();
  termios tio{};
  ASSERT_EQ(::tcgetattr(pty.master, &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B19200));
  EXPECT_EQ(::cfgetispeed(&tio), static_cast<speed_t>(B19200));
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  // Raw: no byte is translated, swallowed or echoed.
  EXPECT_EQ(tio.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | IGNBRK), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  // A terminal has no modem lines to drop; that is no failure.
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(com.Text23.BackColor(), kGreen);
  EXPECT_EQ(window.caption(), "COM Port # 1 is now open.");
}

TEST_F(SerialBridgeOnPtyTest, TenMiBEachWayArriveByteExact) {
  OpenCom1();
  const int client = ListenAndConnect();
  const Bytes up = RandomBytes(kTenMiB, 1);
  const Bytes down = RandomBytes(kTenMiB, 2);
  Bytes at_device, at_client;
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    WriteAll(client, up);
    ++finished;
  });
  threads.emplace_back([&] {
    WriteAll(pty.master, down);
    ++finished;
  });
  threads.emplace_back([&] {
    at_device = ReadCount(pty.master, up.size());
    ++finished;
  });
  threads.emplace_back([&] {
    at_client = ReadCount(client, down.size());
    ++finished;
  });
  const bool all_done = WaitLong([&] { return finished == 4; });
  EXPECT_TRUE(all_done);
  EXPECT_TRUE(dialogs.messages.empty()) << ::testing::PrintToString(dialogs.texts());
  for (auto& t : threads) t.join();
  EXPECT_EQ(at_device.size(), up.size());
  EXPECT_TRUE(at_device == up) << "client to device bytes differ";
  EXPECT_EQ(at_client.size(), down.size());
  EXPECT_TRUE(at_client == down) << "device to client bytes differ";
}

// The bridge takes 1024 characters per read, but a burst larger than that is read in one
// go: every piece is taken before the event loop turns again, not one piece per turn.
TEST_F(SerialBridgeOnPtyTest, ABurstLargerThanOneReadIsTakenInOnePass) {
  QtSerialPort port;
  port.SetDevicePath(pty.path);
  port.SetReceiveBufferSize(1024);
  port.SetLineSettings("19200,N,8,1");
  port.SetReceiveThreshold(1);
  std::vector<std::size_t> reads;
  SerialPortHandlers handlers;
  handlers.receive = [&] { reads.push_back(port.read(1024).size()); };
  port.SetHandlers(handlers);
  port.open();
  // Within the terminal's own 4 KiB, and wholly arrived before the port looks.
  const Bytes burst = RandomBytes(4000, 7);
  ASSERT_TRUE(WriteAll(pty.master, burst));
  const int probe = ::open(pty.path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(probe, 0);
  // Without running the event loop, which would let the port read early.
  int arrived = 0;
  for (int tries = 0; tries < 500 && arrived < 4000; ++tries) {
    if (::ioctl(probe, FIONREAD, &arrived) != 0) break;
    if (arrived < 4000) ::usleep(2000);
  }
  ::close(probe);
  ASSERT_EQ(arrived, 4000);
  ASSERT_TRUE(WaitUntil([&] { return !reads.empty(); }));
  EXPECT_EQ(reads, (std::vector<std::size_t>{1024, 1024, 1024, 928}));
}

TEST_F(SerialBridgeOnPtyTest, SecondClientIsRefusedAndTheFirstGoesOn) {
  OpenCom1();
  const int first = ListenAndConnect();
  const int second = ConnectLoopbackClient(relay_port);
  if (second >= 0) clients.push_back(second);
  EXPECT_LT(second, 0) << "a second client was let in";
  ExpectRelays(first, pty.master, "first");
  EXPECT_EQ(engine.RelayState(), socket_state::kConnected);
}

TEST_F(SerialBridgeOnPtyTest, ClientThatResetsIsReplacedByTheNext) {
  OpenCom1();
  const int first = ListenAndConnect();
  const linger hard_close{1, 0};
  ::setsockopt(first, SOL_SOCKET, SO_LINGER, &hard_close, sizeof hard_close);
  ::close(first);
  clients.clear();
  // The next re-listen lets a new client in.
  int next = -1;
  EXPECT_TRUE(WaitUntil([&] {
    if (engine.RelayState() != socket_state::kListening) return false;
    next = ConnectLoopbackClient(relay_port);
    return next >= 0;
  }));
  ASSERT_GE(next, 0);
  clients.push_back(next);
  ASSERT_TRUE(WaitUntil([&] { return engine.RelayState() == socket_state::kConnected; }));
  ExpectRelays(next, pty.master, "next");
}

TEST_F(SerialBridgeOnPtyTest, VanishedDeviceIsReportedAndTheBridgeOpensAgain) {
  OpenCom1();
  const int client = ListenAndConnect();
  pty.unplug();
  ASSERT_TRUE(WaitUntil([&] { return !dialogs.messages.empty(); }));
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"COM Port # 1 is no longer available."});
  EXPECT_EQ(com.Text23.BackColor(), kWhite);
  EXPECT_FALSE(engine.PortOpen());
  // Bytes from the client meanwhile are dropped, not a failure.
  WriteAll(client, BytesOf("into the void"));
  settle(100);
  EXPECT_EQ(engine.RelayState(), socket_state::kConnected);

  Pty replacement;
  map(1, replacement.path);
  OpenCom1();
  ExpectRelays(client, replacement.master, "again");
}

// No window: the relay listens all the time, serves one client, closes a second at once,
// and lets the next in as soon as the first has gone.
TEST_F(SerialBridgeOnPtyTest, HeadlessRelayKeepsListeningAndClosesASecondClient) {
  struct Quiet : SerialPortEvents, RelayConnectionEvents {
    void RelayPortLost(const SerialPortError&) override {}
    void RelayClientConnected(const std::string&) override {}
    void RelayConnected() override {}
    void RelayClientGone() override {}
    void RelaySocketFailed(int, const std::string&) override {}
    void RelayCancelled() override {}
  } quiet;
  SerialRelay headless(serial_ports, sockets, quiet, quiet, "Headless");
  headless.OpenPort(pty.path);
  const int port = FreeLoopbackPort();
  headless.Listen(port, RelayListening::kAlways);
  const int first = ConnectLoopbackClient(port);
  ASSERT_GE(first, 0);
  ASSERT_TRUE(WaitUntil([&] { return headless.ClientConnected(); }));

  const int second = ConnectLoopbackClient(port);
  ASSERT_GE(second, 0) << "nobody listens while a client is connected";
  clients.push_back(second);
  bool closed = false;
  EXPECT_TRUE(WaitLong([&] {
    pollfd p{second, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    std::uint8_t byte = 0;
    const ssize_t n = ::read(second, &byte, 1);
    closed = n == 0 || (n < 0 && errno == ECONNRESET);
    return true;
  }));
  EXPECT_TRUE(closed) << "the second client was not closed";
  ExpectRelays(first, pty.master, "first");

  ::close(first);
  ASSERT_TRUE(WaitUntil([&] { return !headless.ClientConnected(); }));
  const int third = ConnectLoopbackClient(port);
  ASSERT_GE(third, 0);
  clients.push_back(third);
  ASSERT_TRUE(WaitUntil([&] { return headless.ClientConnected(); }));
  ExpectRelays(third, pty.master, "third");
  headless.Cancel();
}

}  // namespace
}  // namespace lanthorn::testing
