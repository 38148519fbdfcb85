#pragma once

#include <string>
#include <vector>

#include "common/window_services.h"
#include "config/board_state.h"
#include "config/settings_fields.h"
#include "engine/discovery.h"
#include "platform/diagnostics.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/network_interfaces.h"
#include "protocol/config_messages.h"

namespace lanthorn {

class ConfigTransport;
class SettingsEditor;

inline constexpr int kSearchWait = 2000;
inline constexpr char kSearchNotSent[] = "The search request could not be sent.";

// "Search": broadcasts FIND and turns every IMIN answer into a row of the board list and an
// entry of the board table, showing the first board in the editor. A row whose module has
// an address outside every network of the PC (as the search found them) carries a warning,
// which follows the board's record when a save or a site batch gives it another address.
class BoardDiscovery : private DiscoveryListener {
 public:
  // `delay` is the main window's Dly; `editor` shows the first board found; `transport`
  // is the direct search.
  BoardDiscovery(SettingsFields& fields, BoardState& state, ConfigChannel& channel,
                 ConfigTransport& transport, EventLoop& loop, Dialogs& dialogs, Delay& delay,
                 SettingsEditor& editor, NetworkInterfaces& interfaces, Diagnostics& diagnostics);
  BoardDiscovery(const BoardDiscovery&) = delete;
  BoardDiscovery& operator=(const BoardDiscovery&) = delete;

  void SearchBoards();
  void BoardRemove();
  void BoardAdd(const RecordBuffer& record);
  void ListBoards_FirstRowSelect();

 private:
  void OnBoardFound(const ConfigArrival& answer) override;
  void OnDiscoveryEnded(bool) override {}
  void OnAnswersLost() override { ReportLosses(); }
  void ReportLosses();
  // The row's warning, empty when `local_ip` is in one of the PC's networks.
  std::string ReachabilityWarning(const Address& local_ip) const;
  // Marks the board's row again from its stored record. For a board just found the mark is
  // right already, and nothing is redrawn.
  void UpdateReachability(const std::string& key);

  SettingsFields& fields_;
  BoardState& state_;
  ConfigTransport& transport_;
  EventLoop& loop_;
  Dialogs& dialogs_;
  Delay& delay_;
  SettingsEditor& editor_;
  NetworkInterfaces& interfaces_;
  Diagnostics& diagnostics_;
  std::vector<InterfaceAddress> networks_;  // the PC's, as the last search found them
  // Runs from one search to the next: late answers count while the state allows them.
  Discovery discovery_;
};

}  // namespace lanthorn
