#include "site/module_export.h"

#include <cstdio>

#include "platform/files.h"
#include "site/module_fields.h"

namespace lanthorn {

namespace {

constexpr char kProblemSeparator[] = "; ";

bool EndsWith(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

std::string CsvCell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : kProblemSeparator) + part;
  return out;
}

std::string Value(const ModuleRow& row, ModuleField field) {
  if (field == ModuleField::kNetwork) return row.network;
  if (field == ModuleField::kProblems) return Joined(row.problems);
  return FieldText(row.record, field);
}

}  // namespace

std::optional<ExportFormat> ExportFormatFor(std::string_view file_name) {
  if (EndsWith(file_name, ".csv")) return ExportFormat::kCsv;
  if (EndsWith(file_name, ".json")) return ExportFormat::kJson;
  return std::nullopt;
}

std::string GuardFormula(const std::string& text) {
  if (text.empty() || std::string_view("=+-@'").find(text.front()) == std::string_view::npos) {
    return text;
  }
  return "'" + text;
}

std::string UnguardFormula(const std::string& text) {
  return !text.empty() && text.front() == '\'' ? text.substr(1) : text;
}

std::string ExportCsv(const std::vector<const ModuleRow*>& rows) {
  std::string out;
  for (const ModuleFieldInfo& info : ModuleFields()) {
    if (info.field != ModuleField::kMac) out += ',';
    out += info.name;
  }
  out += "\r\n";
  for (const ModuleRow* row : rows) {
    for (const ModuleFieldInfo& info : ModuleFields()) {
      std::string value = Value(*row, info.field);
      // The domain is the one cell whose text the module chooses.
      if (info.field == ModuleField::kDomain) value = GuardFormula(value);
      if (info.field != ModuleField::kMac) out += ',';
      out += CsvCell(value);
    }
    out += "\r\n";
  }
  return out;
}

std::string ExportJson(const std::vector<const ModuleRow*>& rows) {
  std::string out = "[";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    out += r ? ",\n  {" : "\n  {";
    bool first = true;
    for (const ModuleFieldInfo& info : ModuleFields()) {
      out += first ? "" : ", ";
      first = false;
      out += JsonString(info.name) + ": ";
      if (info.field == ModuleField::kProblems) {
        out += "[";
        for (std::size_t p = 0; p < rows[r]->problems.size(); ++p) {
          out += (p ? ", " : "") + JsonString(rows[r]->problems[p]);
        }
        out += "]";
      } else if (info.number) {
        out += Value(*rows[r], info.field);
      } else {
        out += JsonString(Value(*rows[r], info.field));
      }
    }
    out += "}";
  }
  return out + (rows.empty() ? "]\n" : "\n]\n");
}

std::string Export(ExportFormat format, const std::vector<const ModuleRow*>& rows) {
  return format == ExportFormat::kCsv ? ExportCsv(rows) : ExportJson(rows);
}

void WriteExport(Files& files, const std::string& path, const std::vector<const ModuleRow*>& rows) {
  const std::optional<ExportFormat> format = ExportFormatFor(path);
  if (!format) throw ExportError(kExportExtensionRefused);
  const std::string text = Export(*format, rows);
  try {
    files.WriteAtomically(path, Bytes(text.begin(), text.end()));
  } catch (const FileError& error) {
    throw ExportError(kExportNotWritten + std::string(error.what()));
  }
}

}  // namespace lanthorn
