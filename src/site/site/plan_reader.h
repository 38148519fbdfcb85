#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "site/module_fields.h"

namespace lanthorn {

// A plan that cannot be read or applied; the message names the file, line and column.
class PlanError : public std::runtime_error {
 public:
  PlanError(const std::string& file, int line, int column, const std::string& what);
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  int line_;
  int column_;
};

struct PlanSetting {
  FieldSetting setting;
  int column = 0;  // 1-based
};

// One row of a plan: the module it names and the fields it gives.
struct PlanRow {
  int line = 0;     // 1-based, where the row starts
  std::string mac;  // MacKeyText
  std::vector<PlanSetting> settings;

  std::vector<FieldSetting> Settings() const;
  int ColumnOf(ModuleField field) const;
};

// Reads a CSV plan (RFC 4180, UTF-8, a header row with a "mac" column and any field
// columns): the export's own files are plans. Read-only columns are ignored and an empty
// cell leaves its field as it is. Throws PlanError for an unknown or repeated column, a
// malformed row, a bad value or a MAC named twice; `file` names the plan in the message.
std::vector<PlanRow> ReadPlan(const std::string& file, std::string_view text);

}  // namespace lanthorn
