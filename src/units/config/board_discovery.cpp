#include "config/board_discovery.h"

#include <exception>
#include <stdexcept>

#include "common/show_info.h"
#include "config/config_transport.h"
#include "config/settings_editor.h"
#include "platform/failures.h"
#include "protocol/module_reachability.h"

namespace lanthorn {

BoardDiscovery::BoardDiscovery(SettingsFields& fields, BoardState& state, ConfigChannel& channel,
                               ConfigTransport& transport, EventLoop& loop, Dialogs& dialogs,
                               Delay& delay, SettingsEditor& editor, NetworkInterfaces& interfaces,
                               Diagnostics& diagnostics)
    : fields_(fields),
      state_(state),
      transport_(transport),
      loop_(loop),
      dialogs_(dialogs),
      delay_(delay),
      editor_(editor),
      interfaces_(interfaces),
      diagnostics_(diagnostics),
      discovery_(channel, loop, *this) {
  fields_.Command1.clicked.connect([this] {
    fields_.Label25.SetVisible(false);
    SearchBoards();
  });
  state_.board_changed.connect([this](const std::string& key) { UpdateReachability(key); });
}

void BoardDiscovery::SearchBoards() {
  BoardRemove();
  loop_.ProcessEvents();
  state_.BeginSearch();
  // Read at every search: a cable, a dock or a VPN may have come or gone since the last.
  networks_ = interfaces_.list();
  DiscoveryOptions options;
  options.wait_ms = 0;  // the answers count until the next search, by the state
  try {
    if (fields_.chkDirect.value() == 1) {
      transport_.OpenDirect();
      options.send_find = false;
      discovery_.Start(options);
    } else {
      discovery_.Start(options);
      loop_.ProcessEvents();
    }
  } catch (const SocketError&) {
    // No answer can come; say so instead of waiting for nothing.
    ShowPlainMessage(dialogs_, kSearchNotSent);
    return;
  }
  ReportLosses();
  const int mode = fields_.optClientMode.selected();
  fields_.Label25.SetVisible(mode == 1 || mode == 2);
  delay_.Dly(kSearchWait);
  transport_.CloseDirect();
}

void BoardDiscovery::BoardRemove() {
  state_.BoardSelected = kFalse;
  const auto& rows = fields_.ListBoards.rows();
  for (int i = 1; i <= state_.NextBoardIndex - 1 && i <= static_cast<int>(rows.size()); ++i) {
    state_.BoardTable.erase(rows[static_cast<std::size_t>(i - 1)].key);
  }
  fields_.ListBoards.clear();
  state_.board_interfaces.clear();
  state_.NextBoardIndex = 1;
  state_.boards_removed.notify();
}

// The window takes an IMIN only while it is searching.
void BoardDiscovery::OnBoardFound(const ConfigArrival& answer) {
  if (state_.OperationState != operation_state::kSearching) return;
  BoardAdd(answer.record);
  // Like the record, the interface of the first answer stays.
  const std::string key = MacKeyText(answer.mac());
  if (state_.BoardTable.count(key) == 0) return;
  state_.board_interfaces.emplace(key, answer.interface);
  state_.board_changed.notify(key);
  ReportLosses();
}

void BoardDiscovery::ReportLosses() {
  const BoardState::SearchLosses now{discovery_.lost(), discovery_.recovered()};
  if (now == state_.search_losses) return;
  state_.search_losses = now;
  state_.search_losses_changed.notify();
}

void BoardDiscovery::BoardAdd(const RecordBuffer& record) {
  try {
    const std::string key = MacKeyText(std::span<const std::uint8_t, 6>(record.data(), 6));
    // A key that is present already means a second answer: the first one stays.
    if (!state_.BoardTable.emplace(key, StoredRecordFromAnswer(record)).second) return;
    try {
      // Marked as it is added: marking it afterwards would draw the row twice.
      fields_.ListBoards.AddRow(state_.NextBoardIndex, key, key,
                                ReachabilityWarning(BoardConfig::Decode(record).LocalIp));
    } catch (const ControlError&) {
      state_.BoardTable.erase(key);  // the list and the table hold the same boards
      return;
    }
    if (state_.NextBoardIndex == 1) ListBoards_FirstRowSelect();
    ++state_.NextBoardIndex;
  } catch (const std::exception& failure) {
    // A board that cannot be added is left out without a word.
    ReportUnexpected<ControlError, std::out_of_range, std::invalid_argument>(diagnostics_,
                                                                             "BoardAdd", failure);
  }
}

void BoardDiscovery::ListBoards_FirstRowSelect() {
  editor_.ShowBoardSettings(fields_.ListBoards.rows().at(0).key);
  fields_.ListBoards.SetSelectedRow(0);
}

std::string BoardDiscovery::ReachabilityWarning(const Address& local_ip) const {
  return InSomeNetwork(Ipv4Number(local_ip), networks_) ? std::string() : kUnreachableModule;
}

void BoardDiscovery::UpdateReachability(const std::string& key) {
  const auto entry = state_.BoardTable.find(key);
  if (entry == state_.BoardTable.end()) return;
  fields_.ListBoards.SetRowWarning(key,
                                   ReachabilityWarning(BoardConfig::Decode(entry->second).LocalIp));
}

}  // namespace lanthorn
