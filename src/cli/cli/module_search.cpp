#include "cli/module_search.h"

namespace lanthorn::cli {

void BindChannel(ConfigChannel& channel) {
  try {
    channel.Bind();
  } catch (const SocketError& error) {
    if (error.number() == socket_error::kAddressInUse) throw CliError(kExitRefused, kPortHeld);
    throw CliError(kExitRefused, std::string("UDP port 5001 cannot be used: ") + error.what());
  }
}

ModuleSearch::ModuleSearch(Platform& platform, ConfigChannel& channel)
    : platform_(platform), discovery_(channel, platform.event_loop, *this) {}

void ModuleSearch::Run(int wait_ms, const std::optional<MacBytes>& until) {
  table_.SetInterfaces(platform_.interfaces.list());
  until_ = until;
  try {
    discovery_.Start({wait_ms, true});
  } catch (const SocketError& error) {
    throw CliError(kExitRefused, std::string("The search could not be sent: ") + error.what());
  }
  while (discovery_.running()) platform_.event_loop.WaitForEvents();
}

const ConfigArrival* ModuleSearch::Answer(const std::string& mac) const {
  const auto found = answers_.find(mac);
  return found == answers_.end() ? nullptr : &found->second;
}

std::vector<const ModuleRow*> ModuleSearch::SortedRows() {
  table_.SortBy(ModuleColumn::kMac, true);
  return table_.Shown();
}

void ModuleSearch::OnBoardFound(const ConfigArrival& answer) {
  BoardConfig record;
  try {
    record = BoardConfig::Decode(answer.record);
  } catch (const std::exception&) {
    return;  // the board list leaves out what cannot be read; so do we
  }
  const std::string mac = MacKeyText(record.Mac);
  answers_.insert_or_assign(mac, answer);
  table_.Put(record, answer.interface.name);
  if (until_ && record.Mac == *until_) discovery_.Cancel();
}

void ModuleSearch::OnDiscoveryEnded(bool) {}

}  // namespace lanthorn::cli
