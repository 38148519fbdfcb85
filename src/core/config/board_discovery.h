#pragma once

#include <functional>
#include <string>

#include "config/board_state.h"
#include "config/config_messages.h"
#include "config/settings_fields.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"

namespace lanthorn {

class ConfigTransport;

inline constexpr int kSearchWait = 2000;
inline constexpr char kSearchNotSent[] = "The search request could not be sent.";

// "Search": broadcasts FIND and turns every IMIN answer into a row of the board list and an
// entry of the board table, showing the first board in the editor.
class BoardDiscovery {
 public:
  // `delay` is the main window's Dly; `showBoard` fills the editor from a board's key.
  BoardDiscovery(SettingsFields& fields, BoardState& state, ConfigTransport& transport,
                 EventLoop& loop, Dialogs& dialogs, std::function<void(int)> delay,
                 std::function<void(const std::string&)> showBoard);

  void SearchBoards();
  void BoardRemove();
  void BoardAdd(const RecordBuffer& record);
  void ListBoards_FirstRowSelect();

 private:
  SettingsFields& fields_;
  BoardState& state_;
  ConfigTransport& transport_;
  EventLoop& loop_;
  Dialogs& dialogs_;
  std::function<void(int)> delay_;
  std::function<void(const std::string&)> show_board_;
};

}  // namespace lanthorn
