#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_support.h"
#include "platform/platform.h"

namespace lanthorn::cli {

// The whole program below main(): the subcommand named first, its options and its run.
// Returns the exit status; every message is already written.
int RunCli(const std::vector<std::string>& arguments, Platform& platform, Console& console);

// Each subcommand's name and help text, in the order the program lists them.
std::vector<std::pair<std::string, std::string>> SubcommandHelps();

// The subcommands, each given the arguments after its name (parsed, checked, run).
int Discover(const std::vector<std::string>& arguments, Platform& platform, Console& console);
int Show(const std::vector<std::string>& arguments, Platform& platform, Console& console);
int Set(const std::vector<std::string>& arguments, Platform& platform, Console& console);
int Upload(const std::vector<std::string>& arguments, Platform& platform, Console& console);
int Apply(const std::vector<std::string>& arguments, Platform& platform, Console& console);
int Relay(const std::vector<std::string>& arguments, Platform& platform, Console& console);
int Scan(const std::vector<std::string>& arguments, Platform& platform, Console& console);
int ListenWifi(const std::vector<std::string>& arguments, Platform& platform, Console& console);

// Handles events while `busy` holds. A stop (SIGINT, SIGTERM, where the system gives a way
// to catch them) calls `cancel` once, and the work then ends as cancelled work does, so that
// every module still gets its result line.
void RunUntilDone(Platform& platform, Console& console, const std::function<bool()>& busy,
                  const std::function<void()>& cancel);

// The table format: one line per row, columns padded to their widest cell.
std::string TableText(const std::vector<std::vector<std::string>>& rows);

}  // namespace lanthorn::cli
