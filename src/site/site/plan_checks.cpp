#include "site/plan_checks.h"

#include <algorithm>
#include <map>
#include <optional>

#include "protocol/module_reachability.h"

namespace lanthorn {

namespace {

std::string Dotted(std::uint32_t number) {
  return std::to_string(number >> 24) + "." + std::to_string((number >> 16) & 0xFF) + "." +
         std::to_string((number >> 8) & 0xFF) + "." + std::to_string(number & 0xFF);
}

Address ToAddress(std::uint32_t number) {
  return {static_cast<std::uint8_t>(number >> 24), static_cast<std::uint8_t>(number >> 16),
          static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)};
}

// Ones from the top, then zeros only.
std::optional<int> PrefixLength(std::uint32_t mask) {
  const std::uint32_t inverted = ~mask;
  if ((inverted & (inverted + 1)) != 0) return std::nullopt;
  int length = 0;
  for (std::uint32_t m = mask; m & 0x80000000u; m <<= 1) ++length;
  return length;
}

std::string NetworkText(std::uint32_t network, int prefix) {
  return Dotted(network) + "/" + std::to_string(prefix);
}

std::uint32_t ReadTyped(const std::string& text, const char* what) {
  const std::optional<std::uint32_t> number = ParseIpv4(text);
  if (!number) {
    throw PlanRefused(std::string(what) + " \"" + text +
                      "\" is not an address (four numbers 0 to 255 joined by \".\")");
  }
  return *number;
}

// Why an address cannot be a host of the network that `mask` makes around it; empty when
// it can.
std::string NetworkEndReason(std::uint32_t address, std::uint32_t mask, int prefix) {
  const std::uint32_t network = address & mask;
  const std::uint32_t broadcast = network | ~mask;
  if (address == network) {
    return Dotted(address) + " is the network address of " + NetworkText(network, prefix);
  }
  if (address == broadcast) {
    return Dotted(address) + " is the broadcast address of " + NetworkText(network, prefix);
  }
  return std::string();
}

bool IsPcAddress(std::uint32_t address, const std::vector<InterfaceAddress>& pc) {
  return std::any_of(pc.begin(), pc.end(),
                     [address](const InterfaceAddress& i) { return i.address == address; });
}

std::string PcReason(std::uint32_t address) { return Dotted(address) + " is this PC's address"; }

std::string HeldReason(std::uint32_t address, const std::string& mac) {
  return Dotted(address) + " is held by " + mac + ", which the plan does not re-address";
}

PlannedModule Planned(const std::string& mac, const BoardConfig& before, const BoardConfig& after) {
  return PlannedModule{mac, before, after, DescribeChanges(before, after)};
}

std::string Listed(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& v : values) out += (out.empty() ? "" : ", ") + v;
  return out;
}

std::string CannotShowReason(const std::vector<std::string>& values) {
  return "holds values the editor cannot show: " + Listed(values);
}

}  // namespace

std::vector<PlannedModule> PlanAddresses(const std::vector<const ModuleRow*>& selected,
                                         const std::vector<ModuleRow>& all,
                                         const std::vector<InterfaceAddress>& pc,
                                         const AddressRequest& request) {
  const std::uint32_t first = ReadTyped(request.first_address, "First address");
  std::optional<std::uint32_t> typed_mask;
  if (!request.subnet.empty()) {
    typed_mask = ReadTyped(request.subnet, "Subnet mask");
    if (!PrefixLength(*typed_mask)) {
      throw PlanRefused("Subnet mask " + request.subnet + " is not a mask (ones, then zeros)");
    }
  }
  std::optional<Address> gateway;
  if (!request.gateway.empty()) gateway = ToAddress(ReadTyped(request.gateway, "Gateway"));

  std::map<std::uint32_t, std::string> held;  // by modules that keep their address
  for (const ModuleRow& row : all) {
    const bool moving = std::any_of(selected.begin(), selected.end(),
                                    [&row](const ModuleRow* s) { return s->mac == row.mac; });
    const std::uint32_t address = Ipv4Number(row.record.LocalIp);
    if (!moving && address != 0) held.emplace(address, row.mac);
  }

  std::vector<PlannedModule> plan;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    const ModuleRow& row = *selected[i];
    const std::uint32_t mask = typed_mask ? *typed_mask : Ipv4Number(row.record.SubnetMask);
    const std::optional<int> prefix = PrefixLength(mask);
    if (!prefix) {
      throw PlanRefused(row.mac + " has the subnet mask " + Dotted(mask) +
                        ", which is not a mask; type one");
    }
    const std::uint32_t network = first & mask;
    const std::uint32_t last_host = (network | ~mask) - 1;
    const std::uint64_t wanted = std::uint64_t{first} + i;
    if (wanted > 0xFFFFFFFFu || (static_cast<std::uint32_t>(wanted) & mask) != network) {
      throw PlanRefused(Dotted(static_cast<std::uint32_t>(wanted)) + " runs past " +
                        Dotted(last_host) + ", the last host address of " +
                        NetworkText(network, *prefix));
    }
    const auto address = static_cast<std::uint32_t>(wanted);
    if (const std::string reason = NetworkEndReason(address, mask, *prefix); !reason.empty()) {
      throw PlanRefused(reason);
    }
    if (IsPcAddress(address, pc)) throw PlanRefused(PcReason(address));
    if (const auto holder = held.find(address); holder != held.end()) {
      throw PlanRefused(HeldReason(address, holder->second));
    }
    BoardConfig after = row.record;
    after.LocalIp = ToAddress(address);
    after.SubnetMask = ToAddress(mask);
    if (gateway) after.Gateway = *gateway;
    // A module on DHCP would ignore the address it is given.
    if (after.DhcpEnabled == 1) after.DhcpEnabled = 0;
    plan.push_back(Planned(row.mac, row.record, after));
  }
  return plan;
}

const std::vector<ModuleField>& SharedFields() {
  static const std::vector<ModuleField> kFields{
      ModuleField::kMode,        ModuleField::kServer,      ModuleField::kServerPort,
      ModuleField::kDns,         ModuleField::kDnsServer,   ModuleField::kDomain,
      ModuleField::kBaud,        ModuleField::kDataBits,    ModuleField::kParity,
      ModuleField::kStopBits,    ModuleField::kFlow,        ModuleField::kPackingChar,
      ModuleField::kPackingSize, ModuleField::kPackingTime, ModuleField::kIdleTime,
      ModuleField::kDebug,       ModuleField::kUdpMode};
  return kFields;
}

CopyPlan PlanCopy(const ModuleRow& source, const std::vector<const ModuleRow*>& targets) {
  const BoardConfig& s = source.record;
  if (const auto odd = ValuesEditorCannotShow(s); !odd.empty()) {
    throw PlanRefused(source.mac + " " + CannotShowReason(odd));
  }
  // What the editor shows but its save refuses.
  std::vector<std::string> unsaved;
  if (s.PackingSize > 32767) unsaved.push_back("packing-size " + std::to_string(s.PackingSize));
  if (s.DnsEnabled == 1 && s.ServerDomain[0] == 0) unsaved.push_back("domain empty with dns on");
  if (!unsaved.empty()) {
    throw PlanRefused(source.mac + " holds values a save refuses: " + Listed(unsaved));
  }

  CopyPlan plan;
  for (const ModuleRow* target : targets) {
    if (target->mac == source.mac) continue;
    if (const auto odd = ValuesEditorCannotShow(target->record); !odd.empty()) {
      plan.refused.push_back(Refusal{target->mac, CannotShowReason(odd)});
      continue;
    }
    BoardConfig after = target->record;
    const bool dns = s.DnsEnabled == 1;
    after.OpMode = s.OpMode;
    after.ServerIp = s.ServerIp;
    after.ServerPort = s.ServerPort;
    after.DnsEnabled = dns ? 1 : 0;
    // Written as a save writes them: zeros while DNS is off.
    after.DnsServerIp = dns ? s.DnsServerIp : Address{};
    after.ServerDomain = dns ? s.ServerDomain : decltype(s.ServerDomain){};
    after.BaudCode = s.BaudCode;
    after.DataBits = s.DataBits;
    after.Parity = s.Parity;
    after.StopBits = s.StopBits;
    after.FlowControl = s.FlowControl;
    after.PackingChar = s.PackingChar;
    after.PackingSize = s.PackingSize;
    after.PackingTime = s.PackingTime;
    after.IdleTime = s.IdleTime;
    after.DebugOff = s.DebugOff == 0 ? 0 : 1;
    after.UdpMode = s.UdpMode == 1 ? 1 : 0;
    plan.modules.push_back(Planned(target->mac, target->record, after));
  }
  return plan;
}

UploadSelection CheckUpload(const std::vector<const ModuleRow*>& selected) {
  UploadSelection result;
  for (const ModuleRow* row : selected) {
    const auto shared =
        std::find_if(row->problems.begin(), row->problems.end(),
                     [](const std::string& p) { return p.starts_with(kSameAddressAs); });
    if (shared != row->problems.end()) {
      result.refused.push_back(Refusal{row->mac, *shared});
    } else {
      result.accepted.push_back(row);
    }
  }
  return result;
}

std::vector<PlanRowOutcome> ApplyPlan(const std::string& file, const std::vector<PlanRow>& plan,
                                      const std::vector<ModuleRow>& all,
                                      const std::vector<InterfaceAddress>& pc) {
  std::vector<PlanRowOutcome> outcomes;
  for (const PlanRow& row : plan) {
    PlanRowOutcome outcome;
    outcome.row = &row;
    const auto module = std::find_if(all.begin(), all.end(),
                                     [&row](const ModuleRow& m) { return m.mac == row.mac; });
    if (module != all.end()) {
      outcome.module = &*module;
      try {
        const BoardConfig after = ApplyFields(module->record, row.Settings());
        outcome.planned = Planned(module->mac, module->record, after);
      } catch (const FieldValueError& error) {
        throw PlanError(file, row.line, row.ColumnOf(error.field()), error.what());
      }
    }
    outcomes.push_back(std::move(outcome));
  }

  // Every module's address once the plan is through.
  std::multimap<std::uint32_t, std::string> final_addresses;
  for (const ModuleRow& module : all) {
    const auto planned = std::find_if(outcomes.begin(), outcomes.end(),
                                      [&](const PlanRowOutcome& o) { return o.module == &module; });
    const BoardConfig& record = planned != outcomes.end() ? planned->planned.after : module.record;
    final_addresses.emplace(Ipv4Number(record.LocalIp), module.mac);
  }
  for (const PlanRowOutcome& outcome : outcomes) {
    if (!outcome.module) continue;
    const BoardConfig& before = outcome.planned.before;
    const BoardConfig& after = outcome.planned.after;
    if (after.LocalIp == before.LocalIp && after.SubnetMask == before.SubnetMask) continue;
    const int column = outcome.row->ColumnOf(
        after.LocalIp != before.LocalIp ? ModuleField::kAddress : ModuleField::kSubnet);
    const auto refuse = [&](const std::string& reason) {
      throw PlanError(file, outcome.row->line, column, reason);
    };
    const std::uint32_t address = Ipv4Number(after.LocalIp);
    const std::uint32_t mask = Ipv4Number(after.SubnetMask);
    if (const std::optional<int> prefix = PrefixLength(mask); prefix && *prefix <= 30) {
      if (const std::string reason = NetworkEndReason(address, mask, *prefix); !reason.empty()) {
        refuse(reason);
      }
    }
    if (IsPcAddress(address, pc)) refuse(PcReason(address));
    if (address == 0) continue;
    const auto [from, to] = final_addresses.equal_range(address);
    for (auto other = from; other != to; ++other) {
      if (other->second != outcome.planned.mac) {
        refuse(Dotted(address) + " would be shared with " + other->second);
      }
    }
  }
  return outcomes;
}

}  // namespace lanthorn
