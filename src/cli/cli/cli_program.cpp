#include <algorithm>
#include <array>

#include "cli/commands.h"
#include "cli/help_texts.h"

namespace lanthorn::cli {

namespace {

using Handler = int (*)(const std::vector<std::string>&, Platform&, Console&);

struct Subcommand {
  const char* name;
  Handler run;
  const char* help;
};

const std::array<Subcommand, 8> kSubcommands{{
    {"discover", Discover, kDiscoverHelp},
    {"show", Show, kShowHelp},
    {"set", Set, kSetHelp},
    {"apply", Apply, kApplyHelp},
    {"upload", Upload, kUploadHelp},
    {"scan", Scan, kScanHelp},
    {"listen-wifi", ListenWifi, kListenWifiHelp},
    {"relay", Relay, kRelayHelp},
}};

std::string VersionText() {
  return std::string(kProgramName) + " " + std::to_string(LANTHORN_VERSION_MAJOR) + "." +
         std::to_string(LANTHORN_VERSION_MINOR) + "\n";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> SubcommandHelps() {
  std::vector<std::pair<std::string, std::string>> helps;
  helps.reserve(kSubcommands.size());
  for (const Subcommand& subcommand : kSubcommands)
    helps.emplace_back(subcommand.name, subcommand.help);
  return helps;
}

int RunCli(const std::vector<std::string>& arguments, Platform& platform, Console& console) {
  if (arguments.empty()) {
    console.err << kProgramName << ": a subcommand is needed\n\n" << kProgramHelp;
    return kExitBadInput;
  }
  const std::string& first = arguments.front();
  if (first == "--help" || first == "-h") {
    if (arguments.size() > 1) {
      console.err << kProgramName << ": unexpected argument '" << arguments[1] << "'\n";
      return kExitBadInput;
    }
    console.out << kProgramHelp;
    return kExitDone;
  }
  if (first == "--version") {
    if (arguments.size() > 1) {
      console.err << kProgramName << ": unexpected argument '" << arguments[1] << "'\n";
      return kExitBadInput;
    }
    console.out << VersionText();
    return kExitDone;
  }
  const auto subcommand = std::find_if(kSubcommands.begin(), kSubcommands.end(),
                                       [&first](const Subcommand& s) { return first == s.name; });
  if (subcommand == kSubcommands.end()) {
    console.err << kProgramName << ": unknown subcommand '" << first << "'\n\n" << kProgramHelp;
    return kExitBadInput;
  }
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  // Help wins over everything else given, but not after "--".
  const auto options_end = std::find(rest.begin(), rest.end(), "--");
  if (std::find(rest.begin(), options_end, "--help") != options_end ||
      std::find(rest.begin(), options_end, "-h") != options_end) {
    console.out << subcommand->help;
    return kExitDone;
  }
  try {
    return subcommand->run(rest, platform, console);
  } catch (const UsageError& error) {
    console.err << kProgramName << " " << subcommand->name << ": " << error.what() << "\nTry '"
                << kProgramName << " " << subcommand->name << " --help'.\n";
    return error.code();
  } catch (const CliError& error) {
    console.err << kProgramName << " " << subcommand->name << ": " << error.what() << "\n";
    return error.code();
  }
}

void RunUntilDone(Platform& platform, Console& console, const std::function<bool()>& busy,
                  const std::function<void()>& cancel) {
  const bool stoppable = console.watch_stop_signals && console.stop_requested;
  if (stoppable) console.watch_stop_signals();
  bool cancelled = false;
  while (busy()) {
    if (stoppable && !cancelled && console.stop_requested()) {
      cancelled = true;
      cancel();
      continue;
    }
    platform.event_loop.WaitForEvents();
  }
}

}  // namespace lanthorn::cli
