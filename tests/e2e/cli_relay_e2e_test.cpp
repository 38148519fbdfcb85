// lanthorn-cli relay run as a process: a pseudo-terminal plays the serial device, clients
// connect on 127.0.0.1 only.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pty_helpers.h"

namespace lanthorn::testing {
namespace {

constexpr std::size_t kTenMiB = 10 * 1024 * 1024;
// Bounds on waiting only, so that a fault fails the test instead of hanging it.
constexpr int kPatienceMs = 30000;

// One lanthorn-cli relay, its standard error read line by line as it comes.
class RelayProcess {
 public:
  // `prefix` goes in front of the program, as setpriv and its options.
  explicit RelayProcess(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& prefix = {}) {
    int err_pipe[2];
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) return;
    std::vector<std::string> argv = prefix;
    argv.push_back(LANTHORN_CLI);
    argv.push_back("relay");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(err_pipe[1], STDERR_FILENO);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDIN_FILENO);
      std::vector<char*> args;
      for (std::string& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    ::close(err_pipe[1]);
    err_ = err_pipe[0];
    ::fcntl(err_, F_SETFL, O_NONBLOCK);
  }
  ~RelayProcess() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) ::close(err_);
  }

  // Reads standard error until a line contains `text`; false when the process ended first
  // or nothing came for a long time.
  bool WaitForLine(const std::string& text) {
    for (;;) {
      if (stderr_.find(text, searched_) != std::string::npos) {
        searched_ = stderr_.find(text, searched_) + text.size();
        return true;
      }
      pollfd p{err_, POLLIN, 0};
      if (::poll(&p, 1, kPatienceMs) <= 0) return false;
      char buffer[4096];
      const ssize_t n = ::read(err_, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return false;
      stderr_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // The exit status once it ended (-1 if it did not end or was killed by a signal).
  int Wait() {
    if (!status_) {
      const auto give_up =
          std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
      int status = 0;
      while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      status_ = status;
      while (WaitForLine("\x01")) {
      }
    }
    return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
  }
  void Signal(int number) { ::kill(pid_, number); }
  const std::string& Stderr() const { return stderr_; }

 private:
  pid_t pid_ = -1;
  int err_ = -1;
  std::string stderr_;
  std::size_t searched_ = 0;
  std::optional<int> status_;
};

class CliRelayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GE(pty.master, 0) << "no pseudo-terminal"; }
  void TearDown() override {
    for (int fd : clients) ::close(fd);
  }
  // Starts the relay on the pseudo-terminal and waits until it listens.
  std::unique_ptr<RelayProcess> StartRelay() {
    auto relay = std::make_unique<RelayProcess>(
        std::vector<std::string>{"--device", pty.path, "--port", std::to_string(port)});
    EXPECT_TRUE(relay->WaitForLine("Relaying " + pty.path + " (19200 8N1) on TCP port " +
                                   std::to_string(port)))
        << relay->Stderr();
    return relay;
  }
  int Connect(RelayProcess& relay) {
    const int fd = ConnectLoopbackClient(port);
    EXPECT_GE(fd, 0);
    if (fd >= 0) clients.push_back(fd);
    EXPECT_TRUE(relay.WaitForLine("Client 127.0.0.1 connected")) << relay.Stderr();
    return fd;
  }
  // A short exchange both ways through `client`.
  void ExpectRelays(int client, const char* label) {
    SCOPED_TRACE(label);
    const Bytes up{'u', 0x00, 0xFF, '\r', '\n'};
    const Bytes down{'d', 0x00, 0x11, 0x13, 0x7F};
    ASSERT_TRUE(WriteAll(client, up));
    EXPECT_EQ(ReadCount(pty.master, up.size()), up);
    ASSERT_TRUE(WriteAll(pty.master, down));
    EXPECT_EQ(ReadCount(client, down.size()), down);
  }

  Pty pty;
  const int port = FreeLoopbackPort();
  std::vector<int> clients;
};

TEST_F(CliRelayTest, TenMiBOfRandomBytesPassUnchangedBothWaysAtOnce) {
  auto relay = StartRelay();
  const int client = Connect(*relay);
  ASSERT_GE(client, 0);
  const Bytes up = RandomBytes(kTenMiB, 1);
  const Bytes down = RandomBytes(kTenMiB, 2);
  Bytes at_device;
  bool up_written = false;
  bool down_written = false;
  std::thread device_reader([&] { at_device = ReadCount(pty.master, up.size()); });
  std::thread client_writer([&] { up_written = WriteAll(client, up); });
  std::thread device_writer([&] { down_written = WriteAll(pty.master, down); });
  const Bytes at_client = ReadCount(client, down.size());
  client_writer.join();
  device_writer.join();
  device_reader.join();
  EXPECT_TRUE(up_written);
  EXPECT_TRUE(down_written);
  EXPECT_EQ(at_device.size(), up.size());
  EXPECT_TRUE(at_device == up) << "client-to-device bytes changed";
  EXPECT_EQ(at_client.size(), down.size());
  EXPECT_TRUE(at_client == down) << "device-to-client bytes changed";
  relay->Signal(SIGTERM);
  EXPECT_EQ(relay->Wait(), 0) << relay->Stderr();
}

TEST_F(CliRelayTest, OneClientAtATimeAndTheNextOnceItHasGone) {
  auto relay = StartRelay();
  const int first = Connect(*relay);
  ASSERT_GE(first, 0);

  const int second = ConnectLoopbackClient(port);
  ASSERT_GE(second, 0) << "listening goes on while a client is connected";
  clients.push_back(second);
  EXPECT_TRUE(relay->WaitForLine("Another client was closed: one client at a time"))
      << relay->Stderr();
  pollfd p{second, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, kPatienceMs), 1);
  std::uint8_t byte = 0;
  const ssize_t n = ::read(second, &byte, 1);
  EXPECT_TRUE(n == 0 || (n < 0 && errno == ECONNRESET)) << "the second client was not closed";
  ExpectRelays(first, "first, beside the second");

  ::shutdown(first, SHUT_RDWR);
  EXPECT_TRUE(relay->WaitForLine("Client disconnected")) << relay->Stderr();
  const int third = Connect(*relay);
  ASSERT_GE(third, 0);
  ExpectRelays(third, "third");
  relay->Signal(SIGINT);
  EXPECT_EQ(relay->Wait(), 0) << relay->Stderr();
}

TEST_F(CliRelayTest, AStopSignalMidTransferEndsItCleanlyWithZero) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number == SIGTERM ? "SIGTERM" : "SIGINT");
    auto relay = StartRelay();
    const int client = Connect(*relay);
    ASSERT_GE(client, 0);
    const Bytes up = RandomBytes(kTenMiB, 3);
    std::thread writer([&] { WriteAll(client, up); });
    // Part of it has gone through when the stop comes.
    const Bytes first_part = ReadCount(pty.master, 256 * 1024);
    EXPECT_TRUE(first_part == Bytes(up.begin(), up.begin() + 256 * 1024));
    relay->Signal(signal_number);
    EXPECT_EQ(relay->Wait(), 0) << relay->Stderr();
    EXPECT_NE(relay->Stderr().find("\nStopped\n"), std::string::npos) << relay->Stderr();
    // The connection went with it, so the writer ends.
    writer.join();
    EXPECT_LT(ConnectLoopbackClient(port), 0) << "still listening";
    ReadAvailable(pty.master);
  }
}

TEST_F(CliRelayTest, BadInputExitsWithTwoBeforeOpeningAnything) {
  const std::string port_text = std::to_string(port);
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--port", port_text}, "give either --com N or --device PATH"},
      {{"--device", pty.path}, "--port P is needed"},
      {{"--device", pty.path, "--port", "70000"}, "is not a number from 1 to 65535"},
      {{"--com", "65", "--port", port_text}, "is not a number from 1 to 64"},
      {{"--device", pty.path, "--port", port_text, "--baud", "300"},
       "is not a rate of the baud table"},
      {{"--device", pty.path, "--port", port_text, "--bogus"}, "unknown option '--bogus'"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.message);
    RelayProcess relay(test.arguments);
    EXPECT_EQ(relay.Wait(), 2) << relay.Stderr();
    EXPECT_NE(relay.Stderr().find(test.message), std::string::npos) << relay.Stderr();
    EXPECT_EQ(relay.Stderr().find("Relaying"), std::string::npos) << relay.Stderr();
  }
}

// As an unprivileged user: a device it may not open, and a TCP port below 1024.
TEST_F(CliRelayTest, NotPermittedExitsWithThreeAndSaysWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the relay as nobody";
  int unprivileged_start = 1024;
  std::ifstream("/proc/sys/net/ipv4/ip_unprivileged_port_start") >> unprivileged_start;
  if (unprivileged_start <= 80) GTEST_SKIP() << "this system lets every user listen on port 80";
  const std::vector<std::string> nobody{"setpriv", "--reuid=nobody", "--regid=nogroup",
                                        "--clear-groups"};
  // The pseudo-terminal is root's, mode 0620: nobody may not open it.
  ASSERT_EQ(::chmod(pty.path.c_str(), 0600), 0);
  {
    RelayProcess relay({"--device", pty.path, "--port", std::to_string(port)}, nobody);
    EXPECT_EQ(relay.Wait(), 3) << relay.Stderr();
    EXPECT_NE(relay.Stderr().find("lanthorn-cli relay: cannot open " + pty.path + ": "),
              std::string::npos)
        << relay.Stderr();
    EXPECT_NE(relay.Stderr().find("Permission denied (the user needs to be in the device's group"),
              std::string::npos)
        << relay.Stderr();
  }
  // Given the device, the port is refused.
  ASSERT_EQ(::chown(pty.path.c_str(), 65534, 65534), 0);
  {
    RelayProcess relay({"--device", pty.path, "--port", "80"}, nobody);
    EXPECT_EQ(relay.Wait(), 3) << relay.Stderr();
    EXPECT_NE(relay.Stderr().find("lanthorn-cli relay: cannot listen on TCP port 80: permission "
                                  "denied"),
              std::string::npos)
        << relay.Stderr();
  }
  // The same as root goes through, so it was the user that was refused.
  {
    RelayProcess relay({"--device", pty.path, "--port", std::to_string(port)});
    EXPECT_TRUE(relay.WaitForLine("Relaying ")) << relay.Stderr();
    relay.Signal(SIGTERM);
    EXPECT_EQ(relay.Wait(), 0) << relay.Stderr();
  }
}

}  // namespace
}  // namespace lanthorn::testing
