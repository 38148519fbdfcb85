#include <algorithm>
#include <map>
#include <memory>

#include "cli/commands.h"
#include "cli/module_search.h"
#include "engine/firmware_send.h"
#include "site/firmware_batch.h"
#include "site/module_fields.h"
#include "site/plan_checks.h"

namespace lanthorn::cli {

namespace {

constexpr int kMaxUploadsAtOnce = 254;
constexpr char kNotFound[] = "Not found";
constexpr char kRefused[] = "Refused: ";

// Shows each row's progress on standard error: a bar per module redrawn in place on a
// terminal, a plain line per step of ten percent otherwise.
class UploadProgress : public FirmwareBatchListener {
 public:
  explicit UploadProgress(Console& console) : console_(console) {}
  void Attach(const FirmwareBatch& batch) { batch_ = &batch; }

  void OnUploadRowChanged(const std::string& mac) override {
    if (batch_ == nullptr) return;
    const FirmwareBatchRow* row = batch_->Find(mac);
    if (row == nullptr) return;
    if (console_.error_is_terminal) {
      Redraw();
      return;
    }
    // The result goes to standard output; here only the way there.
    if (row->state != BatchRowState::kRunning) return;
    const int step = row->length == 0 ? 0 : static_cast<int>(row->sent * 10 / row->length);
    const auto [shown, first] = steps_.try_emplace(mac, step);
    if (!first && shown->second >= step) return;
    shown->second = step;
    console_.err << mac << " " << FirmwareBatch::StatusText(*row) << "\n";
    console_.err.flush();
  }
  void OnUploadBatchOver() override {}

 private:
  void Redraw() {
    // Back to the first bar, then every bar again.
    if (drawn_ > 0) console_.err << "\x1b[" << drawn_ << "A";
    drawn_ = 0;
    for (const FirmwareBatchRow& row : batch_->rows()) {
      const int percent = row.length == 0 ? 0 : static_cast<int>(row.sent * 100 / row.length);
      const int filled = row.state == BatchRowState::kSucceeded ? 20 : percent / 5;
      console_.err << "\r\x1b[2K" << MacKeyText(row.target.record.Mac) << " ["
                   << std::string(filled, '#') << std::string(20 - filled, '.') << "] "
                   << FirmwareBatch::StatusText(row) << "\n";
      ++drawn_;
    }
    console_.err.flush();
  }

  Console& console_;
  const FirmwareBatch* batch_ = nullptr;
  std::map<std::string, int> steps_;
  int drawn_ = 0;
};

bool Agreed(const std::string& answer) {
  std::string lower;
  for (char c : answer) {
    if (c != ' ' && c != '\r') lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return lower == "y" || lower == "yes";
}

}  // namespace

int Upload(const std::vector<std::string>& arguments, Platform& platform, Console& console) {
  const ParsedArguments parsed = ParseArguments(
      arguments, {{"all", false}, {"parallel", true}, {"yes", false}, {"dry-run", false}});
  if (parsed.positional.empty()) throw UsageError("upload needs a firmware file");
  const std::string file = parsed.positional.front();
  const bool all = parsed.has("all");
  const bool dry_run = parsed.has("dry-run");
  std::vector<MacBytes> macs;
  for (std::size_t i = 1; i < parsed.positional.size(); ++i) {
    const std::optional<MacBytes> mac = ParseMac(parsed.positional[i]);
    if (!mac) {
      throw UsageError("\"" + parsed.positional[i] +
                       "\" is not a MAC address (six hex pairs joined by \":\" or \"-\")");
    }
    if (std::find(macs.begin(), macs.end(), *mac) != macs.end()) {
      throw UsageError(MacKeyText(*mac) + " is given twice");
    }
    macs.push_back(*mac);
  }
  if (all == !macs.empty()) throw UsageError("upload needs MAC addresses or --all (one of them)");
  const int limit = parsed.has("parallel")
                        ? NumberOption("parallel", *parsed.value("parallel"), 1, kMaxUploadsAtOnce)
                        : kDefaultUploadsAtOnce;
  if (!parsed.has("yes") && !dry_run && !console.input_is_terminal) {
    throw UsageError("standard input is not a terminal to ask at; give --yes to start");
  }
  std::optional<std::uint64_t> size;
  try {
    size = platform.files.Probe(file);
  } catch (const FileError& error) {
    throw UsageError(error.what());
  }
  if (!size) throw UsageError(kNoExisting + file);
  if (*size == 0) throw UsageError(kEmptyFile + file);

  ConfigChannel channel(platform.sockets, platform.interfaces, platform.diagnostics);
  BindChannel(channel);
  ModuleSearch search(platform, channel);
  search.Run(kDiscoveryWaitMs);

  // Result lines of the modules that get no upload, and those that do.
  std::vector<std::pair<std::string, std::string>> unsent;
  std::vector<const ModuleRow*> selected;
  if (all) {
    selected = search.SortedRows();
    if (selected.empty()) throw CliError(kExitFailed, "No module answered the search.");
  } else {
    for (const MacBytes& mac : macs) {
      const ModuleRow* row = search.table().Find(MacKeyText(mac));
      if (row == nullptr) {
        unsent.emplace_back(MacKeyText(mac), kNotFound);
      } else {
        selected.push_back(row);
      }
    }
  }
  const UploadSelection checked = CheckUpload(selected);
  for (const Refusal& refusal : checked.refused) {
    unsent.emplace_back(refusal.mac, kRefused + refusal.reason);
  }

  console.err << file << " (" << *size << " bytes) " << (dry_run ? "would go to " : "goes to ")
              << checked.accepted.size() << (checked.accepted.size() == 1 ? " module" : " modules")
              << ":\n";
  for (const ModuleRow* row : checked.accepted) {
    console.err << "  " << row->mac << " " << AddressText(row->record.LocalIp) << "\n";
  }
  bool go = !checked.accepted.empty() && !dry_run;
  if (go && !parsed.has("yes")) {
    console.err << "Start the upload? [y/N] ";
    console.err.flush();
    const std::optional<std::string> answer =
        console.read_line ? console.read_line() : std::nullopt;
    go = answer && Agreed(*answer);
    if (!go) console.err << "Nothing was sent.\n";
  }

  std::vector<std::pair<std::string, std::string>> results;
  bool failed = !unsent.empty();
  if (go) {
    UploadProgress progress(console);
    FirmwareBatch batch(channel, platform.sockets, platform.event_loop, progress);
    progress.Attach(batch);
    batch.SetLimit(limit);
    std::vector<FirmwareTarget> targets;
    for (const ModuleRow* row : checked.accepted) {
      const ConfigArrival* answer = search.Answer(row->mac);
      std::optional<BoardRoute> route;
      if (answer != nullptr) route = BoardRoute{answer->interface.index};
      targets.push_back({row->record, AddressText(row->record.LocalIp), route});
    }
    batch.Start(targets, [&platform, file] { return platform.files.Open(file); });
    RunUntilDone(
        platform, console, [&batch] { return batch.busy(); }, [&batch] { batch.Cancel(); });
    for (const FirmwareBatchRow& row : batch.rows()) {
      results.emplace_back(MacKeyText(row.target.record.Mac), row.result);
      failed = failed || row.state != BatchRowState::kSucceeded;
    }
  } else {
    failed = failed || (!dry_run && !checked.accepted.empty());
    for (const ModuleRow* row : checked.accepted) {
      results.emplace_back(row->mac, dry_run ? "Would upload" : "Not sent");
    }
  }
  results.insert(results.end(), unsent.begin(), unsent.end());
  for (const auto& [mac, result] : results) console.out << mac << " " << result << "\n";
  console.out.flush();
  return failed ? kExitFailed : kExitDone;
}

}  // namespace lanthorn::cli
