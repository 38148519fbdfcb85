#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "site/module_table.h"

namespace lanthorn {

class Files;

enum class ExportFormat { kCsv, kJson };

inline constexpr char kExportExtensionRefused[] =
    "Choose a file name ending in .csv or .json: the export writes only these two.";

// The format a file name asks for by its extension, letters of either case; nothing for
// any other name.
std::optional<ExportFormat> ExportFormatFor(std::string_view file_name);

inline constexpr char kExportNotWritten[] = "The export could not be written: ";

// An export that was not written; what() is the message for the user.
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the rows to `path` in the format its extension names, in one step through the
// atomic file service, so a failure leaves no part of a file under that name. Throws
// ExportError with kExportExtensionRefused, or with kExportNotWritten and the reason.
void WriteExport(Files& files, const std::string& path, const std::vector<const ModuleRow*>& rows);

// Every field of each row, named as ModuleFields() names them, in that order. CSV: RFC 4180,
// UTF-8, a header row, lines ended by CRLF; problems joined by "; ". JSON: an array of
// objects, numbers as JSON numbers, problems an array of strings.
std::string ExportCsv(const std::vector<const ModuleRow*>& rows);
std::string ExportJson(const std::vector<const ModuleRow*>& rows);
std::string Export(ExportFormat format, const std::vector<const ModuleRow*>& rows);

// A domain cell that a spreadsheet would take for a formula (or that starts with the
// apostrophe this adds) gets a leading apostrophe; the plan reader takes one off again.
std::string GuardFormula(const std::string& text);
std::string UnguardFormula(const std::string& text);

}  // namespace lanthorn
