#include "site/module_table.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "protocol/module_reachability.h"

namespace lanthorn {

namespace {

constexpr std::array<const char*, 3> kModeNames{"Client", "Mixed", "Server"};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

// Addresses before domains; each by value, then the port.
std::tuple<bool, std::uint32_t, std::string, std::uint16_t> ServerKey(const BoardConfig& r) {
  if (r.DnsEnabled == 1) return {true, 0, DomainText(r.ServerDomain), r.ServerPort};
  return {false, Ipv4Number(r.ServerIp), std::string(), r.ServerPort};
}

}  // namespace

std::string CellText(const ModuleRow& row, ModuleColumn column) {
  const BoardConfig& r = row.record;
  switch (column) {
    case ModuleColumn::kMac:
      return row.mac;
    case ModuleColumn::kAddress:
      return AddressText(r.LocalIp);
    case ModuleColumn::kSubnet:
      return AddressText(r.SubnetMask);
    case ModuleColumn::kGateway:
      return AddressText(r.Gateway);
    case ModuleColumn::kPort:
      return std::to_string(r.LocalPort);
    case ModuleColumn::kMode:
      return r.OpMode < kModeNames.size() ? kModeNames[r.OpMode] : std::to_string(r.OpMode);
    case ModuleColumn::kServer:
      return (r.DnsEnabled == 1 ? DomainText(r.ServerDomain) : AddressText(r.ServerIp)) + ":" +
             std::to_string(r.ServerPort);
    case ModuleColumn::kDhcp:
      return r.DhcpEnabled == 1 ? "On" : "Off";
    case ModuleColumn::kFirmware:
      return VersionText(r.FirmwareVersion);
    case ModuleColumn::kConnection:
      return ConnectedText(r.Connected);
    case ModuleColumn::kNetwork:
      return row.network;
  }
  return std::string();
}

bool CellLess(const ModuleRow& a, const ModuleRow& b, ModuleColumn column) {
  const BoardConfig& x = a.record;
  const BoardConfig& y = b.record;
  switch (column) {
    case ModuleColumn::kAddress:
      return Ipv4Number(x.LocalIp) < Ipv4Number(y.LocalIp);
    case ModuleColumn::kSubnet:
      return Ipv4Number(x.SubnetMask) < Ipv4Number(y.SubnetMask);
    case ModuleColumn::kGateway:
      return Ipv4Number(x.Gateway) < Ipv4Number(y.Gateway);
    case ModuleColumn::kPort:
      return x.LocalPort < y.LocalPort;
    case ModuleColumn::kMode:
      return x.OpMode < y.OpMode;
    case ModuleColumn::kServer:
      return ServerKey(x) < ServerKey(y);
    case ModuleColumn::kFirmware:
      return x.FirmwareVersion < y.FirmwareVersion;
    case ModuleColumn::kMac:
      return x.Mac < y.Mac;
    default:
      return CellText(a, column) < CellText(b, column);
  }
}

std::string CountText(const ModuleCounts& counts) {
  return std::to_string(counts.shown) + " shown, " + std::to_string(counts.found) + " found, " +
         std::to_string(counts.with_problem) + " with a problem";
}

void ModuleTable::SetInterfaces(std::vector<InterfaceAddress> interfaces) {
  interfaces_ = std::move(interfaces);
  UpdateProblems();
  changed.notify();
}

void ModuleTable::Put(const BoardConfig& record, const std::string& network) {
  const std::string mac = MacKeyText(record.Mac);
  auto found = std::find_if(rows_.begin(), rows_.end(),
                            [&mac](const ModuleRow& row) { return row.mac == mac; });
  if (found == rows_.end()) {
    rows_.push_back(ModuleRow{mac, record, network, {}});
  } else {
    found->record = record;
    found->network = network;
  }
  UpdateProblems();
  changed.notify();
}

void ModuleTable::Remove(const std::string& mac) {
  std::erase_if(rows_, [&mac](const ModuleRow& row) { return row.mac == mac; });
  UpdateProblems();
  changed.notify();
}

void ModuleTable::Clear(const std::vector<std::string>& keep) {
  std::erase_if(rows_, [&keep](const ModuleRow& row) {
    return std::find(keep.begin(), keep.end(), row.mac) == keep.end();
  });
  UpdateProblems();
  changed.notify();
}

const ModuleRow* ModuleTable::Find(const std::string& mac) const {
  for (const ModuleRow& row : rows_) {
    if (row.mac == mac) return &row;
  }
  return nullptr;
}

void ModuleTable::SortBy(ModuleColumn column, bool ascending) {
  sort_column_ = column;
  ascending_ = ascending;
  sorted_ = true;
  changed.notify();
}

void ModuleTable::SetFilter(std::string text) {
  filter_ = Lower(std::move(text));
  changed.notify();
}

std::vector<const ModuleRow*> ModuleTable::Shown() const {
  std::vector<const ModuleRow*> shown;
  for (const ModuleRow& row : rows_) {
    bool match = filter_.empty();
    for (std::size_t c = 0; !match && c < kModuleColumnCount; ++c) {
      match = Lower(CellText(row, static_cast<ModuleColumn>(c))).find(filter_) != std::string::npos;
    }
    if (match) shown.push_back(&row);
  }
  if (sorted_) {
    // Stable: rows that tie keep the order in which they answered, either way round.
    std::stable_sort(shown.begin(), shown.end(), [this](const ModuleRow* a, const ModuleRow* b) {
      return ascending_ ? CellLess(*a, *b, sort_column_) : CellLess(*b, *a, sort_column_);
    });
  }
  return shown;
}

ModuleCounts ModuleTable::Counts() const {
  ModuleCounts counts;
  counts.shown = Shown().size();
  counts.found = rows_.size();
  counts.with_problem = static_cast<std::size_t>(std::count_if(
      rows_.begin(), rows_.end(), [](const ModuleRow& row) { return !row.problems.empty(); }));
  return counts;
}

void ModuleTable::UpdateProblems() {
  std::map<std::uint32_t, std::vector<const ModuleRow*>> by_address;
  for (const ModuleRow& row : rows_) {
    const std::uint32_t address = Ipv4Number(row.record.LocalIp);
    // 0.0.0.0 is "no address yet", never one two modules share.
    if (address != 0) by_address[address].push_back(&row);
  }
  for (ModuleRow& row : rows_) {
    row.problems.clear();
    const std::uint32_t address = Ipv4Number(row.record.LocalIp);
    const auto twins = by_address.find(address);
    if (twins != by_address.end() && twins->second.size() > 1) {
      std::string text = kSameAddressAs;
      bool first = true;
      for (const ModuleRow* other : twins->second) {
        if (other == &row) continue;
        text += (first ? "" : ", ") + other->mac;
        first = false;
      }
      row.problems.push_back(text);
    }
    if (std::any_of(interfaces_.begin(), interfaces_.end(),
                    [address](const InterfaceAddress& i) { return i.address == address; })) {
      row.problems.push_back(kAddressOfThisPc);
    }
    if (!InSomeNetwork(address, interfaces_)) row.problems.push_back(kUnreachableModule);
  }
}

}  // namespace lanthorn
