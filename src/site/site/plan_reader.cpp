#include "site/plan_reader.h"

#include <map>
#include <optional>

#include "site/module_export.h"

namespace lanthorn {

namespace {

struct Cell {
  std::string text;
  int column = 0;
};

struct Record {
  int line = 0;
  std::vector<Cell> cells;
};

// Splits RFC 4180 text into records; CRLF or LF ends a line.
class CsvReader {
 public:
  CsvReader(const std::string& file, std::string_view text) : file_(file), text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
  }

  std::optional<Record> Next() {
    while (at_ < text_.size() && EndOfLine()) SkipLineEnd();  // blank lines
    if (at_ >= text_.size()) return std::nullopt;
    Record record;
    record.line = line_;
    for (;;) {
      record.cells.push_back(ReadCell(static_cast<int>(record.cells.size()) + 1));
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < text_.size()) SkipLineEnd();
      return record;
    }
  }

 private:
  bool EndOfLine() const { return text_[at_] == '\n' || text_[at_] == '\r'; }

  void SkipLineEnd() {
    if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
    ++at_;
    ++line_;
  }

  Cell ReadCell(int column) {
    Cell cell{std::string(), column};
    if (at_ < text_.size() && text_[at_] == '"') {
      const int start_line = line_;
      ++at_;
      for (;;) {
        if (at_ >= text_.size())
          throw PlanError(file_, start_line, column, "a quote is not closed");
        const char c = text_[at_++];
        if (c == '"') {
          if (at_ < text_.size() && text_[at_] == '"') {
            cell.text += '"';
            ++at_;
            continue;
          }
          break;
        }
        if (c == '\n') ++line_;
        cell.text += c;
      }
      if (at_ < text_.size() && text_[at_] != ',' && !EndOfLine()) {
        throw PlanError(file_, line_, column, "text follows a closing quote");
      }
      return cell;
    }
    while (at_ < text_.size() && text_[at_] != ',' && !EndOfLine()) {
      if (text_[at_] == '"')
        throw PlanError(file_, line_, column, "a quote inside an unquoted cell");
      cell.text += text_[at_++];
    }
    return cell;
  }

  const std::string& file_;
  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
};

}  // namespace

PlanError::PlanError(const std::string& file, int line, int column, const std::string& what)
    : std::runtime_error(file + ", line " + std::to_string(line) +
                         (column > 0 ? ", column " + std::to_string(column) : std::string()) +
                         ": " + what),
      line_(line),
      column_(column) {}

std::vector<FieldSetting> PlanRow::Settings() const {
  std::vector<FieldSetting> out;
  for (const PlanSetting& s : settings) out.push_back(s.setting);
  return out;
}

int PlanRow::ColumnOf(ModuleField field) const {
  for (const PlanSetting& s : settings) {
    if (s.setting.field == field) return s.column;
  }
  return 0;
}

std::vector<PlanRow> ReadPlan(const std::string& file, std::string_view text) {
  CsvReader reader(file, text);
  const std::optional<Record> header = reader.Next();
  if (!header) throw PlanError(file, 1, 0, "no header row");

  std::vector<std::optional<ModuleField>> columns;
  std::map<ModuleField, int> seen;
  int mac_column = 0;
  for (const Cell& cell : header->cells) {
    const std::optional<ModuleField> field = FieldNamed(cell.text);
    if (!field)
      throw PlanError(file, header->line, cell.column, "no field is named \"" + cell.text + "\"");
    if (const auto earlier = seen.find(*field); earlier != seen.end()) {
      throw PlanError(
          file, header->line, cell.column,
          "column \"" + cell.text + "\" repeats column " + std::to_string(earlier->second));
    }
    seen[*field] = cell.column;
    if (*field == ModuleField::kMac) mac_column = cell.column;
    columns.push_back(InfoOf(*field).writable ? field : std::nullopt);
  }
  if (mac_column == 0) throw PlanError(file, header->line, 0, "no \"mac\" column");

  std::vector<PlanRow> rows;
  std::map<std::string, int> lines_by_mac;
  while (const std::optional<Record> record = reader.Next()) {
    if (record->cells.size() != columns.size()) {
      const int column = static_cast<int>(std::min(record->cells.size(), columns.size())) + 1;
      throw PlanError(file, record->line, column,
                      "the row has " + std::to_string(record->cells.size()) +
                          " cells where the header has " + std::to_string(columns.size()));
    }
    PlanRow row;
    row.line = record->line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const Cell& cell = record->cells[i];
      if (!columns[i]) continue;
      const ModuleField field = *columns[i];
      std::string value = field == ModuleField::kDomain ? UnguardFormula(cell.text) : cell.text;
      if (field == ModuleField::kMac) {
        const std::optional<MacBytes> mac = ParseMac(value);
        if (!mac) {
          throw PlanError(file, row.line, cell.column,
                          FieldValueError(field, value, "is not a MAC address").what());
        }
        row.mac = MacKeyText(*mac);
        continue;
      }
      if (value.empty()) continue;
      try {
        CheckFieldValue(field, value, /*exported=*/true);
      } catch (const FieldValueError& error) {
        throw PlanError(file, row.line, cell.column, error.what());
      }
      row.settings.push_back(PlanSetting{FieldSetting{field, std::move(value)}, cell.column});
    }
    if (const auto earlier = lines_by_mac.find(row.mac); earlier != lines_by_mac.end()) {
      throw PlanError(file, row.line, mac_column,
                      "mac " + row.mac + " repeats line " + std::to_string(earlier->second));
    }
    lines_by_mac[row.mac] = row.line;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace lanthorn
