#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "engine/config_channel.h"
#include "engine/discovery.h"
#include "platform/platform.h"
#include "site/module_table.h"

namespace lanthorn::cli {

inline constexpr char kPortHeld[] = "UDP port 5001 is in use by another program.";

// Takes UDP port 5001 for the channel; throws CliError (exit 3) when it cannot be had.
void BindChannel(ConfigChannel& channel);

// One search on the real wait, and the modules it found as the Modules window tables them.
class ModuleSearch : private DiscoveryListener {
 public:
  ModuleSearch(Platform& platform, ConfigChannel& channel);

  // Sends FIND and collects answers for `wait_ms`, or until `until` answered. Throws
  // CliError (exit 3) when FIND cannot be sent.
  void Run(int wait_ms, const std::optional<MacBytes>& until = std::nullopt);

  ModuleTable& table() { return table_; }
  // The answer of the module (MacKeyText), or nullptr when it did not answer.
  const ConfigArrival* Answer(const std::string& mac) const;
  // The rows by MAC, ascending, so that two runs list a site alike.
  std::vector<const ModuleRow*> SortedRows();

 private:
  void OnBoardFound(const ConfigArrival& answer) override;
  void OnDiscoveryEnded(bool cancelled) override;

  Platform& platform_;
  Discovery discovery_;
  ModuleTable table_;
  std::map<std::string, ConfigArrival> answers_;
  std::optional<MacBytes> until_;
};

}  // namespace lanthorn::cli
