#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/network_interfaces.h"
#include "platform/signal.h"
#include "protocol/board_config.h"

namespace lanthorn {

// Values of OperationState.
namespace operation_state {
inline constexpr std::int32_t kIdle = 0;
inline constexpr std::int32_t kSearching = 1;
inline constexpr std::int32_t kSaving = 2;
inline constexpr std::int32_t kSaved = 3;
inline constexpr std::int32_t kUploading = 4;
inline constexpr std::int32_t kUploadDone = 5;
}  // namespace operation_state

// Truth values kept by the windows.
inline constexpr std::int16_t kFalse = 0;
inline constexpr std::int16_t kTrue = -1;

// The main window's globals of module configuration: what the search, the editor, the save
// and the status window share.
struct BoardState {
  // What the window is doing; the receivers and the status window read it. The program
  // changes it only through the transitions below; several come from any state.
  std::int32_t OperationState = operation_state::kIdle;

  void ReturnToIdle() { OperationState = operation_state::kIdle; }
  void BeginSearch() { OperationState = operation_state::kSearching; }
  void BeginSave() { OperationState = operation_state::kSaving; }
  void SaveConfirmed() { OperationState = operation_state::kSaved; }
  void BeginUpload() { OperationState = operation_state::kUploading; }
  void UploadEnded() { OperationState = operation_state::kUploadDone; }
  // An upload abandoned before it began leaves the state it found.
  void AbandonUpload(std::int32_t previous) { OperationState = previous; }

  // MAC key text -> stored record; keys are unique.
  std::map<std::string, StoredRecord> BoardTable;
  // MAC key text -> the PC interface the board's first IMIN came in on, for the boards in
  // BoardTable; its save and upload go out of that interface.
  std::map<std::string, InterfaceId> board_interfaces;
  BoardConfig SelectedBoard;
  std::string SelectedBoardKey;
  std::int16_t BoardSelected = kFalse;
  // 1-based list position of the next board; 0 until the first search.
  std::int16_t NextBoardIndex = 0;
  // Address of the module that receives a firmware upload.
  std::string UploadHost;

  // A board came into BoardTable, or its stored record or its interface changed.
  Signal<const std::string&> board_changed;
  // Another window's write replaced the board's stored record: an editor showing that board
  // shows it anew.
  Signal<const std::string&> board_rewritten;
  // Every board left BoardTable, for a new search.
  Signal<> boards_removed;

  // Answers the last search lost to a full receive buffer, and the modules it found only
  // by asking again.
  struct SearchLosses {
    std::uint64_t lost = 0;
    std::size_t recovered = 0;
    bool operator==(const SearchLosses&) const = default;
  };
  SearchLosses search_losses;
  Signal<> search_losses_changed;

  // The index of the interface the board's answer came in on; 0 (every network) unknown.
  int InterfaceIndexOf(const std::string& key) const {
    const auto heard = board_interfaces.find(key);
    return heard == board_interfaces.end() ? 0 : heard->second.index;
  }
};

}  // namespace lanthorn
