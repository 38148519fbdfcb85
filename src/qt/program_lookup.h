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
EnvironmentReader systemEnvironment();

// The first non-empty entry of a ':'-separated program list such as $BROWSER, blanks
// around it removed.
std::optional<std::string> firstListEntry(std::string_view list);

// The program of the Exec key of a desktop entry file's [Desktop Entry] group, quotes and
// escapes resolved.
std::optional<std::string> desktopEntryProgram(std::string_view desktop_file);

// Where a desktop entry with this id may lie, most preferred first, following the
// directories of $XDG_DATA_HOME and $XDG_DATA_DIRS (or their defaults).
std::vector<std::string> desktopEntryCandidates(const std::string& desktop_id,
                                                const EnvironmentReader& environment);

// `name` as found on the $PATH of `environment`, or itself when it is already a path.
// Nothing when no such executable exists.
std::optional<std::string> findExecutable(const std::string& name,
                                          const EnvironmentReader& environment);

// How a terminal is told what to run.
enum class TerminalKind {
  kEmulatorWithE,   // an X terminal emulator: "-e PROGRAM ARGS..."
  kCommandConsole,  // the Windows command interpreter: "/k COMMAND"
};

// Fixed arguments that list the computer's addresses, masks and gateways in a terminal of
// that kind and keep it open afterwards. Nothing in them comes from the user.
std::vector<std::string> addressListingArguments(TerminalKind kind);

// The desktop's own choices, chosen per system at build time.
// The default program for HTML documents.
std::optional<std::string> desktopHtmlViewer(const EnvironmentReader& environment);
// The default terminal emulator.
std::optional<std::string> desktopTerminal(const EnvironmentReader& environment);
// The kind of terminal desktopTerminal() gives.
TerminalKind desktopTerminalKind();

}  // namespace lanthorn
