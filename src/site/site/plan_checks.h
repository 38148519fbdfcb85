#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/network_interfaces.h"
#include "site/module_fields.h"
#include "site/module_table.h"
#include "site/plan_reader.h"

namespace lanthorn {

// A plan that must not be sent; the message names the address or module and the reason.
class PlanRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One module of a plan: its record as found and as it is to be written.
struct PlannedModule {
  std::string mac;
  BoardConfig before;
  BoardConfig after;
  std::vector<std::string> changes;  // DescribeChanges(before, after)
};

struct Refusal {
  std::string mac;
  std::string reason;
};

struct AddressRequest {
  std::string first_address;
  std::string subnet;   // empty: each module keeps its own mask
  std::string gateway;  // empty: each module keeps its own gateway
};

// Gives the selected modules, in the order given, the addresses from the first one on, and
// DHCP off where it was on. The network of each is the typed mask's, else the module's
// own, around the first address. Throws PlanRefused when an address runs past the
// network's last host, is its network or broadcast address, is this PC's, or is held by a
// module of `all` that the plan does not re-address.
std::vector<PlannedModule> PlanAddresses(const std::vector<const ModuleRow*>& selected,
                                         const std::vector<ModuleRow>& all,
                                         const std::vector<InterfaceAddress>& pc,
                                         const AddressRequest& request);

// The fields a site shares: mode, server, server port, DNS and its server and domain, the
// serial line, packing and idle time, debug and UDP mode.
const std::vector<ModuleField>& SharedFields();

struct CopyPlan {
  std::vector<PlannedModule> modules;
  std::vector<Refusal> refused;  // targets holding values the editor cannot show
};
// Copies the shared fields of `source` onto each target but the source itself. Throws
// PlanRefused when the source holds a value the editor cannot show or a save would refuse.
CopyPlan PlanCopy(const ModuleRow& source, const std::vector<const ModuleRow*>& targets);

struct UploadSelection {
  std::vector<const ModuleRow*> accepted;
  std::vector<Refusal> refused;  // rows sharing their address: a connection reaches either
};
UploadSelection CheckUpload(const std::vector<const ModuleRow*>& selected);

struct PlanRowOutcome {
  const PlanRow* row = nullptr;
  const ModuleRow* module = nullptr;  // nullptr: no module of the search has the row's MAC
  PlannedModule planned;
};
// Applies each row of a plan to the module it names. Throws PlanError naming the file,
// line and column for a value the module cannot take and for an address that the plan
// checks of PlanAddresses refuse (another module's, this PC's, a network or broadcast
// address).
std::vector<PlanRowOutcome> ApplyPlan(const std::string& file, const std::vector<PlanRow>& plan,
                                      const std::vector<ModuleRow>& all,
                                      const std::vector<InterfaceAddress>& pc);

}  // namespace lanthorn
