#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/board_config.h"

namespace lanthorn {

// The fields of a module as the export, the plan reader and the command line name them.
enum class ModuleField {
  kMac,
  kAddress,
  kSubnet,
  kGateway,
  kPort,
  kMode,
  kServer,
  kServerPort,
  kDns,
  kDnsServer,
  kDomain,
  kBaud,
  kDataBits,
  kParity,
  kStopBits,
  kFlow,
  kPackingChar,
  kPackingSize,
  kPackingTime,
  kIdleTime,
  kDebug,
  kUdpMode,
  kDhcp,
  kFirmware,
  kConnection,
  kNetwork,
  kProblems,
};

struct ModuleFieldInfo {
  ModuleField field;
  const char* name;
  bool writable;  // false: read-only, ignored in a plan
  bool number;    // a JSON number in the export
};

// Every field in export order: the record's, then the read-only ones.
const std::array<ModuleFieldInfo, 27>& ModuleFields();
const ModuleFieldInfo& InfoOf(ModuleField field);
std::optional<ModuleField> FieldNamed(std::string_view name);

// A value that a field refuses; the message names the field and the value.
class FieldValueError : public std::runtime_error {
 public:
  FieldValueError(ModuleField field, std::string value, const std::string& message);
  ModuleField field() const { return field_; }
  const std::string& value() const { return value_; }

 private:
  ModuleField field_;
  std::string value_;
};

// "0a-1b-2c-03-40-ff" or "0A:1B:2C:03:40:FF": six hex pairs with one kind of separator.
std::optional<MacBytes> ParseMac(std::string_view text);

// A record field's value in the form the export writes and a plan gives. A value the
// editor cannot show (mode 3, 9 data bits, a baud code outside the table) is its number.
// Throws std::invalid_argument for the read-only fields that the record does not hold
// (network, problems).
std::string FieldText(const BoardConfig& record, ModuleField field);

// The fields whose value the editor cannot show as the record holds it, each as
// "name value" ("mode 3", "data-bits 9"); empty when it shows every one.
std::vector<std::string> ValuesEditorCannotShow(const BoardConfig& record);

// Throws FieldValueError unless `text` is a value the field accepts. With `exported`, a
// number the export writes for a value the editor cannot show passes too; applying it
// then only succeeds where it leaves the record as it was.
void CheckFieldValue(ModuleField field, std::string_view text, bool exported = false);

struct FieldSetting {
  ModuleField field;
  std::string text;
};

// `record` with the given fields changed, each checked by the rule the editor applies;
// read-only fields and the MAC may only repeat what the record holds. A value equal to
// the record's own text leaves the field alone. Turning DNS off clears the DNS server and
// the domain, as a save does. Refused (FieldValueError) when the result is what the editor
// cannot produce: 7 data bits with no parity, a DNS server or domain while DNS is off, DNS
// on with no domain.
BoardConfig ApplyFields(const BoardConfig& record, const std::vector<FieldSetting>& settings);

// "port 10003 -> 10004" for every writable field that differs.
std::vector<std::string> DescribeChanges(const BoardConfig& before, const BoardConfig& after);

}  // namespace lanthorn
