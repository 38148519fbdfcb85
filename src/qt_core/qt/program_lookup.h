#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanthorn {

// Reads one environment variable; nothing when it is unset or empty.
using EnvironmentReader = std::function<std::optional<std::string>(const std::string& name)>;

// The process's own environment.
EnvironmentReader SystemEnvironment();

// The first non-empty entry of a ':'-separated program list such as $BROWSER, blanks
// around it removed.
std::optional<std::string> FirstListEntry(std::string_view list);

// The program of the Exec key of a desktop entry file's [Desktop Entry] group, quotes and
// escapes resolved.
std::optional<std::string> DesktopEntryProgram(std::string_view desktop_file);

// Where a desktop entry with this id may lie, most preferred first, following the
// directories of $XDG_DATA_HOME and $XDG_DATA_DIRS (or their defaults).
std::vector<std::string> DesktopEntryCandidates(const std::string& desktop_id,
                                                const EnvironmentReader& environment);

// `name` as found on the $PATH of `environment`, or itself when it is already a path.
// Nothing when no such executable exists.
std::optional<std::string> FindExecutable(const std::string& name,
                                          const EnvironmentReader& environment);

// How a terminal is told what to run.
enum class TerminalKind {
  kEmulatorWithE,       // "-e PROGRAM ARGS...", as xterm
  kEmulatorWithString,  // "-e 'PROGRAM ARGS'": one string that the terminal splits itself
  kAfterDoubleDash,     // "-- PROGRAM ARGS..."
  kEmulatorWithX,       // "-x PROGRAM ARGS..."
  kPlainArguments,      // "PROGRAM ARGS..." after the terminal's own options
  kCommandConsole,      // the Windows command interpreter: "/k COMMAND"
};

// The kind of the terminal with this program name (a path's last part counts); nothing for
// a terminal we do not know.
std::optional<TerminalKind> KnownTerminalKind(std::string_view program);

// Fixed arguments that list the computer's addresses, masks and gateways in a terminal of
// that kind and keep it open afterwards. Nothing in them comes from the user.
std::vector<std::string> AddressListingArguments(TerminalKind kind);

// The words of a command line as a POSIX shell splits them: blanks separate, quotes and
// backslashes as in the shell, nothing expanded. Nothing when a quote is left open.
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line);

// A terminal and everything it is started with.
struct TerminalCommand {
  std::string program;
  std::vector<std::string> arguments;
  bool operator==(const TerminalCommand&) const = default;
};

// The terminal that shows the address listing: $TERMINAL (a program and its own options)
// first, else the desktop's terminal. A name we do not know that is a link (Debian's
// x-terminal-emulator) is followed to the program it stands for, which is then started.
// Nothing when there is no terminal, or $TERMINAL leaves a quote open.
std::optional<TerminalCommand> AddressListingTerminal(const EnvironmentReader& environment);

// The desktop's own choices, chosen per system at build time.
// The default program for HTML documents.
std::optional<std::string> DesktopHtmlViewer(const EnvironmentReader& environment);
// The default terminal emulator.
std::optional<std::string> DesktopTerminal(const EnvironmentReader& environment);

}  // namespace lanthorn
