#include <memory>

#include "cli/commands.h"
#include "cli/module_search.h"
#include "engine/settings_write.h"
#include "site/plan_checks.h"
#include "site/plan_reader.h"
#include "site/settings_batch.h"

namespace lanthorn::cli {

namespace {

constexpr char kNotFound[] = "Not found";
constexpr char kUnchanged[] = "Unchanged";
constexpr char kWouldSave[] = "Would save";
// A plan is a spreadsheet's CSV; anything near this size is not one.
constexpr std::uint64_t kMaxPlanBytes = std::uint64_t{16} * 1024 * 1024;

std::string ReadPlanText(Files& files, const std::string& path) {
  try {
    const std::unique_ptr<FileReader> file = files.Open(path);
    if (file->size() > kMaxPlanBytes) throw UsageError(path + " is too large for a plan");
    const Bytes bytes = file->Read(static_cast<std::size_t>(file->size()));
    return std::string(bytes.begin(), bytes.end());
  } catch (const FileError& error) {
    throw UsageError(error.what());
  }
}

// Waits out the batch; the listener has nothing to show while it runs.
class BatchOver : public SettingsBatchListener {
 public:
  void OnSettingsRowChanged(const std::string&) override {}
  void OnSettingsConfirmed(const BoardConfig&, const ConfigArrival&) override {}
  void OnSettingsBatchOver() override {}
};

}  // namespace

int Apply(const std::vector<std::string>& arguments, Platform& platform, Console& console) {
  const ParsedArguments parsed = ParseArguments(arguments, {{"dry-run", false}});
  if (parsed.positional.size() != 1) throw UsageError("apply needs one plan file");
  const std::string path = parsed.positional.front();
  const bool dry_run = parsed.has("dry-run");
  std::vector<PlanRow> plan;
  try {
    plan = ReadPlan(path, ReadPlanText(platform.files, path));
  } catch (const PlanError& error) {
    throw UsageError(error.what());
  }

  ConfigChannel channel(platform.sockets, platform.interfaces, platform.diagnostics);
  BindChannel(channel);
  ModuleSearch search(platform, channel);
  search.Run(kDiscoveryWaitMs);
  std::vector<PlanRowOutcome> outcomes;
  try {
    outcomes = ApplyPlan(path, plan, search.table().rows(), platform.interfaces.list());
  } catch (const PlanError& error) {
    throw UsageError(error.what());
  }

  // Each row's result, in the plan's order; the rows that change something are sent.
  std::vector<std::pair<std::string, std::string>> results;
  std::vector<SettingsBatch::Target> targets;
  bool failed = false;
  for (const PlanRowOutcome& outcome : outcomes) {
    const std::string& mac = outcome.row->mac;
    if (outcome.module == nullptr) {
      results.emplace_back(mac, kNotFound);
      failed = true;
      continue;
    }
    for (const std::string& change : outcome.planned.changes) {
      console.out << mac << ": " << change << "\n";
    }
    if (outcome.planned.changes.empty()) {
      results.emplace_back(mac, kUnchanged);
      continue;
    }
    results.emplace_back(mac, kWouldSave);
    const ConfigArrival* answer = search.Answer(mac);
    std::optional<BoardRoute> route;
    if (answer != nullptr) route = BoardRoute{answer->interface.index};
    targets.push_back({outcome.planned.after, route});
  }

  if (!dry_run && !targets.empty()) {
    BatchOver over;
    SettingsBatch batch(channel, platform.event_loop, over, kSaveResultInterval);
    batch.Start(targets);
    RunUntilDone(
        platform, console, [&batch] { return batch.busy(); }, [&batch] { batch.Cancel(); });
    for (auto& [mac, result] : results) {
      const SettingsBatchRow* row = batch.Find(mac);
      if (row == nullptr) continue;
      result = row->result;
      failed = failed || row->state != BatchRowState::kSucceeded;
    }
  }
  for (const auto& [mac, result] : results) console.out << mac << " " << result << "\n";
  console.out.flush();
  return failed ? kExitFailed : kExitDone;
}

}  // namespace lanthorn::cli
