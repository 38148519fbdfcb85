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
  const std::vector<OptionSpec> specs{{"wait", true}, {"yes", false}};
  const ParsedArguments parsed =
      ParseArguments({"a", "--wait", "5", "-h", "--yes", "--", "--wait=6", "-x"}, {
                                                                                     {"wait", true},
                                                                                     {"yes", false},
                                                                                     {"help", false},
                                                                                 });
  EXPECT_EQ(parsed.value("wait"), "5");
  EXPECT_TRUE(parsed.has("yes"));
  EXPECT_TRUE(parsed.has("help"));
  EXPECT_EQ(parsed.positional, (std::vector<std::string>{"a", "--wait=6", "-x"}));
  EXPECT_EQ(ParseArguments({"--wait=7"}, specs).value("wait"), "7");
  // A value may start with a dash: it is taken as the option's value.
  EXPECT_EQ(ParseArguments({"--wait", "-1"}, specs).value("wait"), "-1");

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
      ParseArguments(test.arguments, specs);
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

// `upload` on the fakes: one module answers the search; the terminal answers `typed`.
struct UploadRun {
  explicit UploadRun(std::vector<std::string> typed_lines, bool terminal = true)
      : typed(std::move(typed_lines)) {
    console.input_is_terminal = terminal;
    fakes.files.put("fw.bin", Bytes(3000, 0x5A));
    fakes.loop.scheduleAt(100, [this] {
      fakes.sockets.socket("WinsockUDP").deliverDatagram(module.answer(), "10.77.0.20",
                                                         {"lan0", 2});
    });
  }
  int Run(std::vector<std::string> arguments) {
    return RunCli(arguments, fakes.platform, console);
  }
  int FirsSent() const {
    int count = 0;
    for (const testing::SentData& sent : fakes.sockets.socket("WinsockUDP").sent()) {
      count += std::string(sent.data.begin(), sent.data.begin() + 4) == "FIRS" ? 1 : 0;
    }
    return count;
  }

  FakePlatform fakes;
  TestRecord module;
  std::vector<std::string> typed;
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
    EXPECT_EQ(run.Run({"upload", "fw.bin", run.module.macText()}), kExitFailed);
    EXPECT_NE(run.err.str().find("Start the upload? [y/N] Nothing was sent."), std::string::npos)
        << run.err.str();
    EXPECT_EQ(run.out.str(), run.module.macText() + " Not sent\n");
    EXPECT_EQ(run.FirsSent(), 0);
  }
  UploadRun yes({"Y"});
  yes.Run({"upload", "fw.bin", yes.module.macText()});
  EXPECT_EQ(yes.FirsSent(), 1);
  EXPECT_EQ(yes.out.str().rfind(yes.module.macText() + " ", 0), 0u) << yes.out.str();
}

TEST(CliUpload, WithoutATerminalItNeedsYesAndADryRunSendsNoFirmware) {
  UploadRun refused({}, false);
  EXPECT_EQ(refused.Run({"upload", "fw.bin", refused.module.macText()}), kExitBadInput);
  EXPECT_NE(refused.err.str().find("give --yes to start"), std::string::npos) << refused.err.str();
  EXPECT_FALSE(refused.fakes.sockets.has("WinsockUDP"));

  UploadRun dry({}, false);
  EXPECT_EQ(dry.Run({"upload", "fw.bin", dry.module.macText(), "--dry-run"}), kExitDone);
  EXPECT_EQ(dry.out.str(), dry.module.macText() + " Would upload\n");
  EXPECT_EQ(dry.FirsSent(), 0);
}

}  // namespace
}  // namespace lanthorn::cli
