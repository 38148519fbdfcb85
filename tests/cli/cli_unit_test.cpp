// lanthorn-cli's own logic on the fakes: its argument rules, and the upload's question.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/commands.h"
#include "fake_platform.h"
#include "test_records.h"

namespace lanthorn::cli {
namespace {

using testing::FakePlatform;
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
  for (const std::string name : {"discover", "show", "set", "apply", "upload"}) {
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
    fakes.sockets.onConnect([this](testing::FakeSocket& socket) {
      if (socket.remotePort() != 1470) return;
      ++(socket.remoteHost() == "10.77.0.20" ? firmware_connections : other_connections);
    });
    fakes.loop.scheduleAt(100, [this] {
      fakes.sockets.socket("WinsockUDP")
          .deliverDatagram(module.answer(), "10.77.0.20", {"lan0", 2});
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
    EXPECT_EQ(run.Run({"upload", "fw.bin", run.module.macText()}), kExitFailed) << run.err.str();
    EXPECT_NE(run.err.str().find("Start the upload? [y/N] Nothing was sent."), std::string::npos)
        << run.err.str();
    EXPECT_EQ(run.out.str(), run.module.macText() + " Not sent\n");
    EXPECT_EQ(run.firmware_connections, 0);
  }
  UploadRun yes({"Y"});
  yes.console.error_is_terminal = true;
  yes.Run({"upload", "fw.bin", yes.module.macText()});
  EXPECT_EQ(yes.firmware_connections, 1);
  EXPECT_EQ(yes.out.str().rfind(yes.module.macText() + " ", 0), 0u) << yes.out.str();
  // On a terminal the module's bar is drawn over in place.
  EXPECT_NE(yes.err.str().find("\r\x1b[2K" + yes.module.macText() + " [...................."),
            std::string::npos)
      << yes.err.str();
}

TEST(CliUpload, WithoutATerminalItNeedsYesAndADryRunSendsNoFirmware) {
  UploadRun refused({}, false);
  EXPECT_EQ(refused.Run({"upload", "fw.bin", refused.module.macText()}), kExitBadInput);
  EXPECT_NE(refused.err.str().find("give --yes to start"), std::string::npos) << refused.err.str();
  EXPECT_FALSE(refused.fakes.sockets.has("WinsockUDP"));

  UploadRun dry({}, false);
  EXPECT_EQ(dry.Run({"upload", "fw.bin", dry.module.macText(), "--dry-run"}), kExitDone);
  EXPECT_EQ(dry.out.str(), dry.module.macText() + " Would upload\n");
  EXPECT_EQ(dry.firmware_connections, 0);
}

TEST(CliUpload, ModulesSharingAnAddressAreRefusedAndTheRestStillGo) {
  UploadRun run({}, false);
  // Two more: one on the first module's address, one on an address of its own.
  const TestRecord twin = TestRecord::WithMac(0x02);
  TestRecord other = TestRecord::WithMac(0x03);
  other.localIp = {10, 77, 0, 21};
  run.fakes.loop.scheduleAt(150, [&] {
    run.fakes.sockets.socket("WinsockUDP")
        .deliverDatagram(twin.answer(), "10.77.0.20", {"lan0", 2});
    run.fakes.sockets.socket("WinsockUDP")
        .deliverDatagram(other.answer(), "10.77.0.21", {"lan0", 2});
  });
  EXPECT_EQ(run.Run({"upload", "fw.bin", "--all", "--yes"}), kExitFailed);
  std::istringstream lines(run.out.str());
  std::vector<std::string> refused;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" Refused: ") != std::string::npos) refused.push_back(line.substr(0, 17));
  }
  EXPECT_EQ(refused, (std::vector<std::string>{run.module.macText(), twin.macText()}))
      << run.out.str();
  EXPECT_EQ(run.firmware_connections, 0);
  EXPECT_EQ(run.other_connections, 1);
}

}  // namespace
}  // namespace lanthorn::cli
