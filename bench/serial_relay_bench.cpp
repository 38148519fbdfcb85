// The serial relay beside socat and ser2net, each joining the same pseudo-terminal to a
// TCP port on 127.0.0.1: throughput each way for a block of random bytes, and the median
// round trip of a 1-byte echo (client -> relay -> device -> echo -> relay -> client).
// "headless" is lanthorn-cli relay, a process of its own as socat and ser2net are;
// "window" is the Serial panel's units driving the same engine inside this process. Every
// tool runs once per round, in an order that turns round by round; the medians of the
// rounds and their spread (lowest to highest) are printed, then the ratios to socat.
//
//   bench/install-relay-tools.sh && build/bench/serial_relay_bench [--mib N] [--echoes N]
//       [--rounds N]

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pty_helpers.h"
#include "qt/qt_diagnostics.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_files.h"
#include "qt/qt_network_interfaces.h"
#include "qt/qt_serial_port.h"
#include "qt/qt_settings_store.h"
#include "qt/qt_shell.h"
#include "qt/qt_socket.h"
#include "serial/com_port.h"
#include "serial/tcp_relay.h"

namespace {

using lanthorn::Bytes;
using lanthorn::testing::FreeLoopbackPort;
using Clock = std::chrono::steady_clock;

struct Figures {
  std::string tool;
  bool ok = false;
  std::string problem;
  double up_mib_s = 0;    // client to device
  double down_mib_s = 0;  // device to client
  double echo_us = 0;     // median round trip
};

// --- The device side: a pseudo-terminal whose master the bench plays ---

struct Pty {
  int master = -1;
  std::string path;
  bool open() {
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return false;
    path = name;
    ::close(slave);
    return true;
  }
  // Cooked with echo, as a terminal starts: a tool that has configured it shows as raw.
  void reset() {
    termios tio{};
    ::tcgetattr(master, &tio);
    tio.c_lflag |= ICANON | ECHO;
    ::tcsetattr(master, TCSANOW, &tio);
    drain();
  }
  bool RawNow() const {
    termios tio{};
    return ::tcgetattr(master, &tio) == 0 && (tio.c_lflag & (ICANON | ECHO)) == 0;
  }
  void drain() {
    std::uint8_t buffer[65536];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
      if (::read(master, buffer, sizeof buffer) <= 0) return;
    }
  }
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, std::min<std::size_t>(size - done, 65536));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads `count` bytes into `out`; false after 10 s of silence or an error.
bool ReadCount(int fd, std::size_t count, Bytes* out) {
  std::uint8_t buffer[65536];
  std::size_t got = 0;
  while (got < count) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return false;
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - got));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    if (out) out->insert(out->end(), buffer, buffer + n);
    got += static_cast<std::size_t>(n);
  }
  return true;
}

int ConnectTo(int port) {
  const int fd = lanthorn::testing::ConnectLoopbackClient(port);
  if (fd < 0) return -1;
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

double MibPerSecond(std::size_t bytes, Clock::duration elapsed) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0) /
         std::chrono::duration<double>(elapsed).count();
}

// One transfer of `data` from `from` to `to`, checked byte for byte.
std::optional<double> transfer(int from, int to, const Bytes& data) {
  Bytes received;
  received.reserve(data.size());
  bool read_ok = false;
  const auto start = Clock::now();
  std::thread reader([&] { read_ok = ReadCount(to, data.size(), &received); });
  const bool write_ok = WriteAll(from, data.data(), data.size());
  reader.join();
  const auto elapsed = Clock::now() - start;
  if (!write_ok || !read_ok || received != data) return std::nullopt;
  return MibPerSecond(data.size(), elapsed);
}

// The client side of a run against whatever listens on `port` and drives `pty`.
Figures measure(const std::string& tool, int port, Pty& pty, const Bytes& up, const Bytes& down,
                int echoes) {
  Figures f;
  f.tool = tool;
  int client = -1;
  const auto give_up = Clock::now() + std::chrono::seconds(10);
  while ((client = ConnectTo(port)) < 0 && Clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (client < 0) {
    f.problem = "could not connect";
    return f;
  }
  // The tool opens and configures the terminal once the client is in.
  while (!pty.RawNow() && Clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pty.drain();

  const auto up_rate = transfer(client, pty.master, up);
  const auto down_rate = transfer(pty.master, client, down);
  if (!up_rate || !down_rate) {
    f.problem = !up_rate ? "client-to-device bytes lost or changed"
                         : "device-to-client bytes lost or changed";
    ::close(client);
    return f;
  }
  f.up_mib_s = *up_rate;
  f.down_mib_s = *down_rate;

  std::atomic<bool> stop{false};
  std::thread echo([&] {
    std::uint8_t buffer[4096];
    while (!stop) {
      pollfd p{pty.master, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::read(pty.master, buffer, sizeof buffer);
      if (n > 0) WriteAll(pty.master, buffer, static_cast<std::size_t>(n));
    }
  });
  std::vector<double> trips;
  std::uint8_t byte = 0;
  bool echo_ok = true;
  for (int i = 0; i < echoes + 100 && echo_ok; ++i) {
    const auto start = Clock::now();
    echo_ok = WriteAll(client, &byte, 1) && ReadCount(client, 1, nullptr);
    if (i >= 100) {
      trips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    ++byte;
  }
  stop = true;
  echo.join();
  ::close(client);
  if (!echo_ok || trips.empty()) {
    f.problem = "echo failed";
    return f;
  }
  std::nth_element(trips.begin(), trips.begin() + trips.size() / 2, trips.end());
  f.echo_us = trips[trips.size() / 2];
  f.ok = true;
  return f;
}

// --- The relay: the program's own serial bridge units on the Qt platform ---

class BenchDialogs : public lanthorn::Dialogs {
 public:
  lanthorn::MessageAnswer MessageBox(const lanthorn::MessageBoxRequest& request) override {
    std::fprintf(stderr, "relay says: %s\n", request.text.c_str());
    return lanthorn::MessageAnswer::kNo;
  }
  std::optional<std::string> OpenFile(const lanthorn::FileOpenRequest&) override { return {}; }
  std::optional<std::string> SaveFile(const lanthorn::FileSaveRequest&) override { return {}; }
  std::optional<std::vector<std::string>> AskForTexts(const lanthorn::TextsRequest&) override {
    return {};
  }
};
class BenchPointer : public lanthorn::MousePointer {
 public:
  void SetShape(lanthorn::PointerShape) override {}
};
class BenchDelay : public lanthorn::Delay {
 public:
  void Dly(int dlytime) override {
    QEventLoop wait;
    QTimer::singleShot(dlytime, &wait, &QEventLoop::quit);
    wait.exec();
  }
};
class NoBrowser : public lanthorn::BrowserOpener {
 public:
  void OpenInBrowser(const std::string&) override {}
};

Figures RunRelay(Pty& pty, const Bytes& up, const Bytes& down, int echoes) {
  QTemporaryDir settings_dir;
  QTemporaryDir missing;
  lanthorn::QtEventLoop loop;
  lanthorn::QtSocketFactory sockets;
  lanthorn::QtSettingsStore settings(settings_dir.path());
  BenchDialogs dialogs;
  BenchPointer pointer;
  lanthorn::QtShell shell;
  lanthorn::QtSerialPortFactory serial_ports;
  lanthorn::QtNetworkInterfaces interfaces;
  lanthorn::QtFiles files;
  lanthorn::QtDiagnostics diagnostics;
  lanthorn::WindowPlatform platform{
      {loop, sockets, settings, shell, serial_ports, interfaces, files, diagnostics},
      dialogs,
      pointer};
  // Every COM number is mapped, so nothing but the pseudo-terminal is ever opened.
  for (int n = 1; n <= lanthorn::kComPortCount; ++n) {
    const std::string path =
        n == 1 ? pty.path : missing.filePath("none" + QString::number(n)).toStdString();
    settings.SaveSetting("ZANTE", "ComPorts", "COM" + std::to_string(n), path);
  }
  BenchDelay delay;
  NoBrowser browser;
  lanthorn::WindowState window{"frmNMCConf"};
  // The panel's two units drive the relay, which is built after them as in the main window.
  struct Bridge {
    Bridge(lanthorn::WindowPlatform& p, lanthorn::Delay& d, lanthorn::BrowserOpener& b,
           lanthorn::WindowState& w)
        : com(p, d, engine, w),
          relay(p, engine, b),
          engine(p.serial_ports, p.sockets, com, relay) {}
    lanthorn::ComPort com;
    lanthorn::TcpRelay relay;
    lanthorn::SerialRelay engine;
  } bridge(platform, delay, browser, window);

  pty.reset();
  bridge.com.SelectedComPort = 1;
  bridge.com.Command20_0.click();
  const int port = FreeLoopbackPort();
  bridge.relay.Text24_0.SetText(std::to_string(port));
  bridge.relay.Command25_0.click();
  if (!bridge.engine.PortOpen() ||
      bridge.engine.RelayState() != lanthorn::socket_state::kListening) {
    Figures f;
    f.tool = "window";
    f.problem = "could not open the port or listen";
    return f;
  }
  Figures figures;
  std::atomic<bool> done{false};
  std::thread client([&] {
    figures = measure("window", port, pty, up, down, echoes);
    done = true;
  });
  while (!done) loop.WaitForEvents();
  client.join();
  bridge.relay.Command25_1.click();
  bridge.com.Command20_1.click();
  return figures;
}

// --- socat and ser2net, as separate processes ---

pid_t spawn(const std::vector<std::string>& argv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execvp(args[0], args.data());
    std::perror(args[0]);
    ::_exit(127);
  }
  return pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

bool have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

Figures RunSocat(Pty& pty, const Bytes& up, const Bytes& down, int echoes) {
  if (!have("socat")) return {"socat", false, "not installed (bench/install-relay-tools.sh)"};
  pty.reset();
  const int port = FreeLoopbackPort();
  const pid_t pid =
      spawn({"socat", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr",
             "FILE:" + pty.path + ",raw,echo=0,b19200"});
  Figures f = measure("socat", port, pty, up, down, echoes);
  stop(pid);
  return f;
}

Figures RunSer2net(Pty& pty, const Bytes& up, const Bytes& down, int echoes) {
  if (!have("ser2net")) return {"ser2net", false, "not installed (bench/install-relay-tools.sh)"};
  pty.reset();
  const int port = FreeLoopbackPort();
  QTemporaryDir dir;
  const std::string config = dir.filePath("ser2net.yaml").toStdString();
  std::ofstream(config) << "connection: &bench\n"
                           "  accepter: tcp,127.0.0.1,"
                        << port
                        << "\n"
                           "  connector: serialdev,"
                        << pty.path
                        << ",19200n81,local\n"
                           "  options:\n"
                           "    chardelay: false\n"
                           "    kickolduser: false\n";
  const pid_t pid =
      spawn({"ser2net", "-n", "-u", "-c", config, "-P", dir.filePath("ser2net.pid").toStdString()});
  Figures f = measure("ser2net", port, pty, up, down, echoes);
  stop(pid);
  return f;
}

Figures RunHeadless(Pty& pty, const Bytes& up, const Bytes& down, int echoes) {
  pty.reset();
  const int port = FreeLoopbackPort();
  const pid_t pid =
      spawn({LANTHORN_CLI, "relay", "--device", pty.path, "--port", std::to_string(port)});
  Figures f = measure("headless", port, pty, up, down, echoes);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (f.ok && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    f.ok = false;
    f.problem = "did not end with 0 on SIGTERM";
  }
  return f;
}

struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

struct Tool {
  std::string name;
  Figures (*run)(Pty&, const Bytes&, const Bytes&, int);
  std::vector<Figures> rounds;
  std::string problem;
  Spread up, down, echo;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  std::size_t mib = 10;
  int echoes = 2000;
  int rounds = 7;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--mib") == 0) mib = std::stoul(argv[i + 1]);
    if (std::strcmp(argv[i], "--echoes") == 0) echoes = std::stoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::stoi(argv[i + 1]));
  }
  ::signal(SIGPIPE, SIG_IGN);
  Pty pty;
  if (!pty.open()) {
    std::fprintf(stderr, "no pseudo-terminal\n");
    return 1;
  }
  std::mt19937 generator(7);
  Bytes up(mib * 1024 * 1024), down(mib * 1024 * 1024);
  for (auto& b : up) b = static_cast<std::uint8_t>(generator());
  for (auto& b : down) b = static_cast<std::uint8_t>(generator());

  std::printf(
      "One pseudo-terminal (%s), TCP on 127.0.0.1, %zu MiB random each way, "
      "%d echoes of 1 byte, %d rounds\n\n",
      pty.path.c_str(), mib, echoes, rounds);
  std::vector<Tool> tools = {{"socat", RunSocat, {}, {}, {}, {}, {}},
                             {"ser2net", RunSer2net, {}, {}, {}, {}, {}},
                             {"headless", RunHeadless, {}, {}, {}, {}, {}},
                             {"window", RunRelay, {}, {}, {}, {}, {}}};
  for (int round = 0; round < rounds; ++round) {
    // Each round starts with the next tool, so none always runs first or last.
    for (std::size_t k = 0; k < tools.size(); ++k) {
      Tool& tool = tools[(static_cast<std::size_t>(round) + k) % tools.size()];
      if (!tool.problem.empty()) continue;
      Figures f = tool.run(pty, up, down, echoes);
      if (!f.ok) {
        tool.problem = f.problem;
        continue;
      }
      tool.rounds.push_back(f);
    }
  }
  std::printf("%-9s %26s %26s %26s\n", "", "client->dev MiB/s", "dev->client MiB/s", "echo us");
  std::printf("%-9s %26s %26s %26s\n", "tool", "median (low-high)", "median (low-high)",
              "median (low-high)");
  for (Tool& tool : tools) {
    if (!tool.problem.empty() || tool.rounds.empty()) {
      std::printf("%-9s %s\n", tool.name.c_str(), tool.problem.c_str());
      continue;
    }
    std::vector<double> ups, downs, trips;
    for (const Figures& f : tool.rounds) {
      ups.push_back(f.up_mib_s);
      downs.push_back(f.down_mib_s);
      trips.push_back(f.echo_us);
    }
    tool.up = SpreadOf(ups);
    tool.down = SpreadOf(downs);
    tool.echo = SpreadOf(trips);
    const auto cell = [](const Spread& s) {
      char text[64];
      std::snprintf(text, sizeof text, "%8.1f (%7.1f-%7.1f)", s.median, s.low, s.high);
      return std::string(text);
    };
    std::printf("%-9s %26s %26s %26s\n", tool.name.c_str(), cell(tool.up).c_str(),
                cell(tool.down).c_str(), cell(tool.echo).c_str());
  }
  const Tool& socat = tools[0];
  if (socat.problem.empty()) {
    std::printf(
        "\nMedians against socat's (throughput: higher is better; echo: the time, lower "
        "is better)\n");
    for (std::size_t i = 1; i < tools.size(); ++i) {
      const Tool& tool = tools[i];
      if (!tool.problem.empty()) continue;
      std::printf("%-9s client->dev %.2fx, dev->client %.2fx, echo %.2fx the time\n",
                  tool.name.c_str(), tool.up.median / socat.up.median,
                  tool.down.median / socat.down.median, tool.echo.median / socat.echo.median);
    }
  }
  return tools[2].problem.empty() && tools[3].problem.empty() ? 0 : 1;
}
