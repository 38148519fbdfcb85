#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lanthorn::cli {

inline constexpr char kProgramName[] = "lanthorn-cli";

// What a script can rely on, and the README documents.
enum ExitCode {
  kExitDone = 0,
  kExitFailed = 1,    // an operation failed for at least one module
  kExitBadInput = 2,  // nothing was sent
  kExitRefused = 3,   // the environment refused: a port held, a device not permitted
};

// Where a command talks: data on `out`, messages on `err`.
struct Console {
  std::ostream& out;
  std::ostream& err;
  bool input_is_terminal = false;
  bool error_is_terminal = false;
  // One line typed at the terminal; nothing at the end of input.
  std::function<std::optional<std::string>()> read_line;
  // For a command that runs until stopped: after watch_stop_signals(), SIGINT and SIGTERM
  // no longer end the process but wake its event loop, and stop_requested() holds.
  std::function<void()> watch_stop_signals = nullptr;
  std::function<bool()> stop_requested = nullptr;
};

// Ends a command with `code`; the message goes to standard error.
class CliError : public std::runtime_error {
 public:
  CliError(ExitCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
  ExitCode code() const { return code_; }

 private:
  ExitCode code_;
};

// Bad input: exit 2, and the command's usage is pointed to.
class UsageError : public CliError {
 public:
  explicit UsageError(const std::string& message) : CliError(kExitBadInput, message) {}
};

struct KnownOption {
  std::string name;  // without the dashes
  bool takes_value = false;
};

// A command line split into options and positional arguments. Options are "--name value",
// "--name=value" or a flag "--name"; "-h" is "--help"; "--" ends the options.
struct ParsedArguments {
  std::map<std::string, std::string> options;
  std::vector<std::string> positional;

  bool has(const std::string& name) const { return options.count(name) > 0; }
  std::optional<std::string> value(const std::string& name) const;
};

// Throws UsageError for an unknown or repeated option, or a value missing or given to a flag.
ParsedArguments ParseArguments(const std::vector<std::string>& arguments,
                               const std::vector<KnownOption>& known_options);

// A whole number from `min` to `max`; throws UsageError naming the option.
int NumberOption(const std::string& option, const std::string& text, int min, int max);

}  // namespace lanthorn::cli
