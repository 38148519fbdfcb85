#include <algorithm>
#include <memory>
#include <set>

#include "cli/commands.h"
#include "cli/module_search.h"
#include "engine/settings_write.h"
#include "site/module_export.h"
#include "site/module_fields.h"

namespace lanthorn::cli {

namespace {

constexpr int kMaxWaitMs = 600000;
constexpr char kNoneAnswered[] = "No module answered the search.";

enum class Format { kTable, kCsv, kJson };

Format FormatOption(const ParsedArguments& parsed) {
  const std::string text = parsed.value("format").value_or("table");
  if (text == "table") return Format::kTable;
  if (text == "csv") return Format::kCsv;
  if (text == "json") return Format::kJson;
  throw UsageError("--format \"" + text + "\" is not table, csv or json");
}

int WaitOption(const ParsedArguments& parsed, int fallback) {
  const std::optional<std::string> text = parsed.value("wait");
  return text ? NumberOption("wait", *text, 1, kMaxWaitMs) : fallback;
}

MacBytes MacArgument(const std::string& text) {
  const std::optional<MacBytes> mac = ParseMac(text);
  if (!mac) {
    throw UsageError("\"" + text +
                     "\" is not a MAC address (six hex pairs joined by \":\" or \"-\")");
  }
  return *mac;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : separator) + part;
  return out;
}

std::string NotFound(const std::string& mac) { return "No module with MAC " + mac + " answered."; }

}  // namespace

std::string TableText(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    // An empty last cell leaves no padding behind.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

int Discover(const std::vector<std::string>& arguments, Platform& platform, Console& console) {
  const ParsedArguments parsed = ParseArguments(arguments, {{"wait", true}, {"format", true}});
  if (!parsed.positional.empty()) {
    throw UsageError("unexpected argument '" + parsed.positional.front() + "'");
  }
  const Format format = FormatOption(parsed);
  const int wait_ms = WaitOption(parsed, kDiscoveryWaitMs);

  ConfigChannel channel(platform.sockets, platform.interfaces, platform.diagnostics);
  BindChannel(channel);
  ModuleSearch search(platform, channel);
  search.Run(wait_ms);
  const std::vector<const ModuleRow*> rows = search.SortedRows();
  if (rows.empty()) console.err << kNoneAnswered << "\n";

  if (format == Format::kCsv) {
    console.out << ExportCsv(rows);
  } else if (format == Format::kJson) {
    console.out << ExportJson(rows);
  } else if (!rows.empty()) {
    std::vector<std::vector<std::string>> cells;
    cells.emplace_back(kModuleColumnTitles.begin(), kModuleColumnTitles.end());
    cells.back().push_back("Problems");
    for (const ModuleRow* row : rows) {
      std::vector<std::string>& line = cells.emplace_back();
      for (std::size_t column = 0; column < kModuleColumnCount; ++column) {
        line.push_back(CellText(*row, static_cast<ModuleColumn>(column)));
      }
      line.push_back(Joined(row->problems, "; "));
    }
    console.out << TableText(cells);
  }
  console.out.flush();
  return kExitDone;
}

int Show(const std::vector<std::string>& arguments, Platform& platform, Console& console) {
  const ParsedArguments parsed = ParseArguments(arguments, {{"format", true}});
  if (parsed.positional.size() != 1) throw UsageError("show needs one MAC address");
  const MacBytes mac = MacArgument(parsed.positional.front());
  const Format format = FormatOption(parsed);

  ConfigChannel channel(platform.sockets, platform.interfaces, platform.diagnostics);
  BindChannel(channel);
  ModuleSearch search(platform, channel);
  // The whole wait, so that the problems it shows count every module of the site.
  search.Run(kDiscoveryWaitMs);
  const ModuleRow* row = search.table().Find(MacKeyText(mac));
  if (row == nullptr) throw CliError(kExitFailed, NotFound(MacKeyText(mac)));

  if (format == Format::kCsv) {
    console.out << ExportCsv({row});
  } else if (format == Format::kJson) {
    console.out << ExportJson({row});
  } else {
    std::vector<std::vector<std::string>> cells;
    for (const ModuleFieldInfo& info : ModuleFields()) {
      std::string value;
      if (info.field == ModuleField::kNetwork) {
        value = row->network;
      } else if (info.field == ModuleField::kProblems) {
        value = Joined(row->problems, "; ");
      } else {
        value = FieldText(row->record, info.field);
      }
      cells.push_back({info.name, value});
    }
    console.out << TableText(cells);
  }
  console.out.flush();
  return kExitDone;
}

namespace {

// The one write of `set`, waited for in the event loop.
class WriteWait : public SettingsWriteListener {
 public:
  void OnSettingsWriteResult(const SettingsWriteResult& result) override { result_ = result; }
  const std::optional<SettingsWriteResult>& result() const { return result_; }

 private:
  std::optional<SettingsWriteResult> result_;
};

// "FIELD=VALUE" for a field that may be set, its value checked alone; the rules between
// fields wait for the record.
FieldSetting SettingArgument(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) throw UsageError("\"" + text + "\" is not FIELD=VALUE");
  const std::string name = text.substr(0, equals);
  const std::optional<ModuleField> field = FieldNamed(name);
  if (!field) throw UsageError("unknown field \"" + name + "\"");
  if (*field == ModuleField::kMac) throw UsageError("mac cannot be set; it names the module");
  if (!InfoOf(*field).writable) throw UsageError(name + " cannot be set; it is read-only");
  FieldSetting setting{*field, text.substr(equals + 1)};
  try {
    CheckFieldValue(setting.field, setting.text);
  } catch (const FieldValueError& error) {
    throw UsageError(error.what());
  }
  return setting;
}

}  // namespace

int Set(const std::vector<std::string>& arguments, Platform& platform, Console& console) {
  const ParsedArguments parsed = ParseArguments(arguments, {{"wait", true}});
  if (parsed.positional.size() < 2) throw UsageError("set needs a MAC address and FIELD=VALUE");
  const MacBytes mac = MacArgument(parsed.positional.front());
  const int wait_ms = WaitOption(parsed, kSaveResultInterval);
  std::vector<FieldSetting> settings;
  std::set<ModuleField> named;
  for (std::size_t i = 1; i < parsed.positional.size(); ++i) {
    settings.push_back(SettingArgument(parsed.positional[i]));
    if (!named.insert(settings.back().field).second) {
      throw UsageError(std::string(InfoOf(settings.back().field).name) + " is given twice");
    }
  }

  ConfigChannel channel(platform.sockets, platform.interfaces, platform.diagnostics);
  BindChannel(channel);
  ModuleSearch search(platform, channel);
  search.Run(kDiscoveryWaitMs, mac);
  const std::string key = MacKeyText(mac);
  const ConfigArrival* answer = search.Answer(key);
  const ModuleRow* row = search.table().Find(key);
  if (answer == nullptr || row == nullptr) throw CliError(kExitFailed, NotFound(key));

  BoardConfig changed;
  try {
    changed = ApplyFields(row->record, settings);
  } catch (const FieldValueError& error) {
    throw UsageError(error.what());
  }
  const std::vector<std::string> changes = DescribeChanges(row->record, changed);
  for (const std::string& change : changes) console.err << key << ": " << change << "\n";
  if (changes.empty()) console.err << key << ": no field changes; its record is sent as it is\n";

  WriteWait wait;
  SettingsWrite write(channel, platform.event_loop, wait);
  SettingsWriteOptions options;
  options.wait_ms = wait_ms;
  options.route = BoardRoute{answer->interface.index};
  try {
    write.Start(changed, options);
  } catch (const SocketError& error) {
    throw CliError(kExitRefused, std::string("The settings could not be sent: ") + error.what());
  }
  while (!wait.result()) platform.event_loop.WaitForEvents();
  const bool confirmed = wait.result()->outcome == SettingsWriteResult::Outcome::kConfirmed;
  console.out << key << " " << (confirmed ? "Saved" : "Not confirmed") << "\n";
  console.out.flush();
  return confirmed ? kExitDone : kExitFailed;
}

}  // namespace lanthorn::cli
