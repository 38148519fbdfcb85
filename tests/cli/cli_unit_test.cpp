// lanthorn-cli's own logic on the fakes: its argument rules, and the upload's question.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/commands.h"
#include "fake_platform.h"
#include "test_records.h"

namespace lanthorn::cli {
namespace {

using testing::FakePlatform;
using testing::FakeSerialDevice;
using testing::FakeSocket;
using testing::TestRecord;

TEST(CliArguments, OptionsInEveryFormAndEveryRefusal) {
  const std::vector<KnownOption> known_options{{"wait", true}, {"yes", false}};
  const ParsedArguments parsed =
      ParseArguments({"a", "--wait", "5", "-h", "--yes", "--", "--wait=6", "-x"},
                     {{"wait", true}, {"yes", false}, {"help", false}});
  EXPECT_EQ(parsed.value("wait"), "5");
  EXPECT_TRUE(parsed.has("yes"));
  EXPECT_TRUE(parsed.has("help"));
  EXPECT_EQ(parsed.positional, (std::vector<std::string>{"a", "--wait=6", "-x"}));
  EXPECT_EQ(ParseArguments({"--wait=7"}, known_options).value("wait"), "7");
  // A value may start with a dash: it is taken as the option's value.
  EXPECT_EQ(ParseArguments({"--wait", "-1"}, known_options).value("wait"), "-1");

  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } refused[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--wait"}, "option '--wait' needs a value"},
      {{"--yes=1"}, "option '--yes' takes no value"},
      {{"--yes", "--yes"}, "option '--yes' is given twice"},
  };
  for (const auto& test : refused) {
    SCOPED_TRACE(test.message);
    try {
      ParseArguments(test.arguments, known_options);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      EXPECT_EQ(error.what(), test.message);
      EXPECT_EQ(error.code(), kExitBadInput);
    }
  }
  EXPECT_EQ(NumberOption("wait", "2000", 1, 600000), 2000);
  for (const char* text : {"0", "600001", "", "1e3", "-5", "+5", "99999999999"}) {
    EXPECT_THROW(NumberOption("wait", text, 1, 600000), UsageError) << text;
  }
}

TEST(CliTable, ColumnsArePaddedToTheWidestCellWithoutTrailingSpace) {
  EXPECT_EQ(TableText({{"MAC", "Port", "Problems"}, {"02:00:00:00:00:01", "10003", ""}}),
            "MAC                Port   Problems\n"
            "02:00:00:00:00:01  10003\n");
}

TEST(CliHelp, EverySubcommandIsListedAndExplainedWithAnExample) {
  FakePlatform fakes;
  std::ostringstream out;
  std::ostringstream err;
  Console console{out, err, false, false, nullptr};
  EXPECT_EQ(RunCli({"--version"}, fakes.platform, console), kExitDone);
  EXPECT_EQ(out.str(), "lanthorn-cli 1.0\n");
  out.str("");
  EXPECT_EQ(RunCli({"--help"}, fakes.platform, console), kExitDone);
  const std::string help = out.str();
  for (const std::string name :
       {"discover", "show", "set", "apply", "upload", "relay", "scan", "listen-wifi"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(help.find("\n  " + name + " "), std::string::npos) << help;
    for (const char* option : {"--help", "-h"}) {
      out.str("");
      // Help wins over whatever else is given, and nothing is sent.
      EXPECT_EQ(RunCli({name, "02:00:00:00:00:01", option}, fakes.platform, console), kExitDone);
      EXPECT_EQ(out.str().rfind("Usage: lanthorn-cli " + name + " ", 0), 0u) << out.str();
      const std::size_t example = out.str().find("\nExample:\n");
      ASSERT_NE(example, std::string::npos) << out.str();
      EXPECT_NE(out.str().find("  lanthorn-cli " + name + " ", example), std::string::npos);
    }
  }
  EXPECT_TRUE(err.str().empty()) << err.str();
  EXPECT_FALSE(fakes.sockets.has("WinsockUDP"));
}

// `upload` on the fakes: one module answers the search; the terminal answers `typed`.
// The program's sockets end with it, so what went out is counted as it goes.
struct UploadRun {
  explicit UploadRun(std::vector<std::string> typed_lines, bool terminal = true)
      : typed(std::move(typed_lines)) {
    console.input_is_terminal = terminal;
    fakes.files.put("fw.bin", Bytes(3000, 0x5A));
    // A firmware stream starts with its connection to the module.
    fakes.sockets.OnConnect([this](testing::FakeSocket& socket) {
      if (socket.remotePort() != 1470) return;
      ++(socket.remoteHost() == "10.77.0.20" ? firmware_connections : other_connections);
    });
    fakes.loop.ScheduleAt(100, [this] {
      fakes.sockets.socket("WinsockUDP")
          .DeliverDatagram(module.answer(), "10.77.0.20", {"lan0", 2});
    });
  }
  int Run(std::vector<std::string> arguments) { return RunCli(arguments, fakes.platform, console); }
  FakePlatform fakes;
  TestRecord module;
  std::vector<std::string> typed;
  int firmware_connections = 0;  // to 10.77.0.20
  int other_connections = 0;
  std::ostringstream out;
  std::ostringstream err;
  Console console{out, err, true, false, [this]() -> std::optional<std::string> {
                    if (typed.empty()) return std::nullopt;
                    std::string line = typed.front();
                    typed.erase(typed.begin());
                    return line;
                  }};
};

TEST(CliUpload, AskedAtATerminalOnlyYesStarts) {
  // No, an empty line, the end of input.
  for (const std::vector<std::string>& typed :
       {std::vector<std::string>{"n"}, std::vector<std::string>{""}, std::vector<std::string>{}}) {
    SCOPED_TRACE(typed.empty() ? "(end of input)" : typed.front());
    UploadRun run(typed);
    EXPECT_EQ(run.Run({"upload", "fw.bin", run.module.MacText()}), kExitFailed) << run.err.str();
    EXPECT_NE(run.err.str().find("Start the upload? [y/N] Nothing was sent."), std::string::npos)
        << run.err.str();
    EXPECT_EQ(run.out.str(), run.module.MacText() + " Not sent\n");
    EXPECT_EQ(run.firmware_connections, 0);
  }
  UploadRun yes({"Y"});
  yes.console.error_is_terminal = true;
  yes.Run({"upload", "fw.bin", yes.module.MacText()});
  EXPECT_EQ(yes.firmware_connections, 1);
  EXPECT_EQ(yes.out.str().rfind(yes.module.MacText() + " ", 0), 0u) << yes.out.str();
  // On a terminal the module's bar is drawn over in place.
  EXPECT_NE(yes.err.str().find("\r\x1b[2K" + yes.module.MacText() + " [...................."),
            std::string::npos)
      << yes.err.str();
}

TEST(CliUpload, WithoutATerminalItNeedsYesAndADryRunSendsNoFirmware) {
  UploadRun refused({}, false);
  EXPECT_EQ(refused.Run({"upload", "fw.bin", refused.module.MacText()}), kExitBadInput);
  EXPECT_NE(refused.err.str().find("give --yes to start"), std::string::npos) << refused.err.str();
  EXPECT_FALSE(refused.fakes.sockets.has("WinsockUDP"));

  UploadRun dry({}, false);
  EXPECT_EQ(dry.Run({"upload", "fw.bin", dry.module.MacText(), "--dry-run"}), kExitDone);
  EXPECT_EQ(dry.out.str(), dry.module.MacText() + " Would upload\n");
  EXPECT_EQ(dry.firmware_connections, 0);
}

TEST(CliUpload, ModulesSharingAnAddressAreRefusedAndTheRestStillGo) {
  UploadRun run({}, false);
  // Two more: one on the first module's address, one on an address of its own.
  const TestRecord twin = TestRecord::WithMac(0x02);
  TestRecord other = TestRecord::WithMac(0x03);
  other.local_ip = {10, 77, 0, 21};
  run.fakes.loop.ScheduleAt(150, [&] {
    run.fakes.sockets.socket("WinsockUDP")
        .DeliverDatagram(twin.answer(), "10.77.0.20", {"lan0", 2});
    run.fakes.sockets.socket("WinsockUDP")
        .DeliverDatagram(other.answer(), "10.77.0.21", {"lan0", 2});
  });
  EXPECT_EQ(run.Run({"upload", "fw.bin", "--all", "--yes"}), kExitFailed);
  std::istringstream lines(run.out.str());
  std::vector<std::string> refused;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" Refused: ") != std::string::npos) refused.push_back(line.substr(0, 17));
  }
  EXPECT_EQ(refused, (std::vector<std::string>{run.module.MacText(), twin.MacText()}))
      << run.out.str();
  EXPECT_EQ(run.firmware_connections, 0);
  EXPECT_EQ(run.other_connections, 1);
}

TEST(CliUpload, AStopCancelsTheSendsAndEveryModuleStillGetsItsLine) {
  UploadRun run({}, false);
  int watches = 0;
  bool stopped = false;
  run.console.watch_stop_signals = [&watches] { ++watches; };
  run.console.stop_requested = [&stopped] { return stopped; };
  run.fakes.files.put("fw.bin", Bytes(30 * 1024, 0x5A));  // 30 chunks: 15 s at the pace
  // The module takes the connection; the stop comes while the stream runs.
  run.fakes.sockets.OnConnect([&run](testing::FakeSocket& socket) {
    if (socket.remotePort() == 1470)
      run.fakes.loop.ScheduleAfter(10, [&socket] { socket.CompleteConnect(); });
  });
  run.fakes.loop.ScheduleAt(3000, [&stopped] { stopped = true; });

  EXPECT_EQ(run.Run({"upload", "fw.bin", run.module.MacText(), "--yes"}), kExitFailed);
  EXPECT_EQ(run.out.str(), run.module.MacText() + " Cancelled\n");
  EXPECT_EQ(watches, 1);
  EXPECT_LT(run.fakes.loop.now(), 3100);  // it did not wait for the stream to end
}

// `relay` on the fakes: a serial device, the settings store's COM mapping, and a stop that
// comes when the test says.
struct RelayRun {
  RelayRun() {
    fakes.serial_ports.AddDevice("/dev/ttyUSB7").has_modem_lines = false;
    console.watch_stop_signals = [this] { ++watches; };
    console.stop_requested = [this] { return stopped; };
  }
  int Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "relay");
    return RunCli(arguments, fakes.platform, console);
  }
  void StopAt(std::int64_t time) {
    fakes.loop.ScheduleAt(time, [this] { stopped = true; });
  }
  int OpenCount() {
    int opens = fakes.serial_ports.device("/dev/ttyUSB7").opens;
    if (fakes.serial_ports.has("/dev/ttyS0"))
      opens += fakes.serial_ports.device("/dev/ttyS0").opens;
    return opens;
  }
  FakePlatform fakes;
  bool stopped = false;
  int watches = 0;
  std::ostringstream out;
  std::ostringstream err;
  Console console{out, err, false, false, nullptr};
};

TEST(CliRelay, BadInputOpensNothing) {
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--port", "4001"}, "give either --com N or --device PATH"},
      {{"--com", "1", "--device", "/dev/ttyUSB7", "--port", "4001"},
       "give either --com N or --device PATH"},
      {{"--device", "/dev/ttyUSB7"}, "--port P is needed"},
      {{"--device", "/dev/ttyUSB7", "--port", "0"}, "--port \"0\" is not a number from 1 to 65535"},
      {{"--device", "/dev/ttyUSB7", "--port", "65536"}, "is not a number from 1 to 65535"},
      {{"--device", "/dev/ttyUSB7", "--port", "40a1"}, "is not a number from 1 to 65535"},
      {{"--com", "0", "--port", "4001"}, "--com \"0\" is not a number from 1 to 64"},
      {{"--com", "65", "--port", "4001"}, "is not a number from 1 to 64"},
      {{"--device", "", "--port", "4001"}, "--device needs a path"},
      {{"--device", "/dev/ttyUSB7", "--port", "4001", "--baud", "19201"},
       "--baud \"19201\" is not a rate of the baud table (1200, 2400, 4800, 9600, 19200, "
       "38400, 57600, 115200, 230400)"},
      {{"--device", "/dev/ttyUSB7", "--port", "4001", "--parity", "even"},
       "unknown option '--parity'"},
      {{"--device", "/dev/ttyUSB7", "--port", "4001", "extra"}, "unexpected argument 'extra'"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.message);
    RelayRun run;
    EXPECT_EQ(run.Run(test.arguments), kExitBadInput);
    EXPECT_NE(run.err.str().find(test.message), std::string::npos) << run.err.str();
    EXPECT_EQ(run.OpenCount(), 0);
    EXPECT_FALSE(run.fakes.sockets.has("relay"));
    EXPECT_EQ(run.watches, 0);
  }
}

TEST(CliRelay, ADeviceOrPortItCannotHaveEndsItWithTheReason) {
  const struct {
    const char* name;
    std::function<void(RelayRun&)> refuse;
    std::string message;
  } cases[] = {
      {"device not permitted",
       [](RelayRun& run) { run.fakes.serial_ports.device("/dev/ttyUSB7").access_denied = true; },
       "/dev/ttyUSB7: Permission denied (the user needs to be in the device's group, "
       "usually \"dialout\")"},
      {"device held",
       [](RelayRun& run) { run.fakes.serial_ports.device("/dev/ttyUSB7").held_elsewhere = true; },
       "(another program holds it)"},
      {"port held", [](RelayRun& run) { run.fakes.sockets.HoldTcpPort(4001); },
       "relay: cannot listen on TCP port 4001: it is in use by another program\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    RelayRun run;
    test.refuse(run);
    EXPECT_EQ(run.Run({"--device", "/dev/ttyUSB7", "--port", "4001"}), kExitRefused);
    EXPECT_EQ(run.err.str().rfind("lanthorn-cli relay: cannot ", 0), 0u) << run.err.str();
    EXPECT_NE(run.err.str().find(test.message), std::string::npos) << run.err.str();
    EXPECT_EQ(run.fakes.serial_ports.OpenPort("/dev/ttyUSB7"), nullptr) << "left open";
    EXPECT_EQ(run.fakes.sockets.ListenerOn(4001), nullptr);
  }
}

TEST(CliRelay, RelaysTheMappedComPortUntilStoppedAndStoresNothing) {
  RelayRun run;
  run.fakes.settings.SaveSetting("ZANTE", "ComPorts", "COM3", "/dev/ttyUSB7");
  const int saves = run.fakes.settings.saves;
  const Bytes up{0x00, 0xFF, 0x0D, 0x0A};
  const Bytes down{0x11, 0x00, 0x13};
  std::vector<testing::SentData> at_client;
  // A client connects and sends; the device answers; a second client is closed at once;
  // the first leaves and a third comes in before the stop.
  run.fakes.loop.ScheduleAt(100, [&] {
    FakeSocket* listener = run.fakes.sockets.ListenerOn(4001);
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->RequestConnection(1, "127.0.0.1"));
    run.fakes.sockets.socket("relay_client").DeliverStream(up);
    run.fakes.serial_ports.send("/dev/ttyUSB7", down);
    listener->RequestConnection(2, "127.0.0.2");
    at_client = run.fakes.sockets.socket("relay_client").sent();
  });
  run.fakes.loop.ScheduleAt(200, [&] {
    run.fakes.sockets.socket("relay_client").PeerClose();
    run.fakes.sockets.ListenerOn(4001)->RequestConnection(3, "127.0.0.3");
  });
  run.StopAt(300);
  EXPECT_EQ(run.Run({"--com", "3", "--port", "4001", "--baud", "115200"}), kExitDone)
      << run.err.str();
  const FakeSerialDevice& device = run.fakes.serial_ports.device("/dev/ttyUSB7");
  EXPECT_EQ(device.written, up);
  ASSERT_TRUE(device.line_settings.has_value());
  EXPECT_EQ(device.line_settings->baud_rate, 115200);
  EXPECT_EQ(device.line_settings->parity, 'N');
  EXPECT_EQ(device.line_settings->data_bits, 8);
  ASSERT_EQ(at_client.size(), 1u);
  EXPECT_EQ(at_client.front().data, down);
  EXPECT_EQ(run.err.str(),
            "Relaying /dev/ttyUSB7 (115200 8N1) on TCP port 4001; stop with Ctrl+C or SIGTERM\n"
            "Client 127.0.0.1 connected\n"
            "Another client was closed: one client at a time\n"
            "Client disconnected\n"
            "Client 127.0.0.3 connected\n"
            "Stopped\n");
  EXPECT_TRUE(run.out.str().empty());
  EXPECT_EQ(run.watches, 1);
  EXPECT_EQ(run.fakes.serial_ports.OpenPort("/dev/ttyUSB7"), nullptr) << "left open";
  EXPECT_EQ(run.fakes.sockets.ListenerOn(4001), nullptr);
  EXPECT_EQ(run.fakes.settings.saves, saves);
}

TEST(CliRelay, ADeviceThatGoesAwayEndsItWithOne) {
  RelayRun run;
  run.fakes.loop.ScheduleAt(100, [&] { run.fakes.serial_ports.unplug("/dev/ttyUSB7"); });
  EXPECT_EQ(run.Run({"--device", "/dev/ttyUSB7", "--port", "4001"}), kExitFailed);
  EXPECT_NE(run.err.str().find("lanthorn-cli relay: the device stopped working: "),
            std::string::npos)
      << run.err.str();
  EXPECT_EQ(run.fakes.sockets.ListenerOn(4001), nullptr);
}

}  // namespace
}  // namespace lanthorn::cli
