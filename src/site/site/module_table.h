#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/network_interfaces.h"
#include "platform/signal.h"
#include "protocol/board_config.h"

namespace lanthorn {

inline constexpr char kSameAddressAs[] = "Same address as ";
inline constexpr char kAddressOfThisPc[] = "Address of this PC";

// One module of the last search.
struct ModuleRow {
  std::string mac;  // MacKeyText
  BoardConfig record;
  std::string network;                // the PC interface its answer came in on
  std::vector<std::string> problems;  // in words, kept up to date by ModuleTable
};

enum class ModuleColumn {
  kMac,
  kAddress,
  kSubnet,
  kGateway,
  kPort,
  kMode,
  kServer,
  kDhcp,
  kFirmware,
  kConnection,
  kNetwork,
};
inline constexpr std::size_t kModuleColumnCount = 11;
inline constexpr std::array<const char*, kModuleColumnCount> kModuleColumnTitles{
    "MAC",    "Address", "Subnet",   "Gateway",    "Port",   "Mode",
    "Server", "DHCP",    "Firmware", "Connection", "Network"};

std::string CellText(const ModuleRow& row, ModuleColumn column);
// True when `a` sorts before `b` in the column, ascending: addresses and numbers by value,
// firmware by major then minor, the rest by text.
bool CellLess(const ModuleRow& a, const ModuleRow& b, ModuleColumn column);

struct ModuleCounts {
  std::size_t shown = 0;
  std::size_t found = 0;
  std::size_t with_problem = 0;
};
// "3 shown, 20 found, 2 with a problem"
std::string CountText(const ModuleCounts& counts);

// Every module of the last search, one row each, with the problems that each row's
// address makes, kept live as rows come, change and go; sorted and filtered for showing.
class ModuleTable {
 public:
  ModuleTable() = default;
  ModuleTable(const ModuleTable&) = delete;
  ModuleTable& operator=(const ModuleTable&) = delete;

  // The PC's own addresses and networks, as the search found them.
  void SetInterfaces(std::vector<InterfaceAddress> interfaces);
  // Adds the module, or replaces the record and network of the row with its MAC.
  void Put(const BoardConfig& record, const std::string& network);
  void Remove(const std::string& mac);
  // Empties the table but for the rows whose MAC is in `keep`.
  void Clear(const std::vector<std::string>& keep = {});

  // In the order the modules first answered.
  const std::vector<ModuleRow>& rows() const { return rows_; }
  const ModuleRow* Find(const std::string& mac) const;

  void SortBy(ModuleColumn column, bool ascending);
  // Keeps the rows in which some cell contains `text`, letters of either case.
  void SetFilter(std::string text);
  // The rows shown, in the order shown.
  std::vector<const ModuleRow*> Shown() const;
  ModuleCounts Counts() const;

  // After every change of rows, problems, order or filter.
  Signal<> changed;

 private:
  void UpdateProblems();

  std::vector<ModuleRow> rows_;
  std::vector<InterfaceAddress> interfaces_;
  ModuleColumn sort_column_ = ModuleColumn::kMac;
  bool sorted_ = false;
  bool ascending_ = true;
  std::string filter_;
};

}  // namespace lanthorn
