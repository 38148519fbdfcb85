#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/config_channel.h"
#include "platform/event_loop.h"
#include "protocol/board_config.h"

namespace lanthorn {

inline constexpr int kSaveResultInterval = 1000;

inline constexpr char kInvalidParameterValue[] = "Invalid parameter value.";

// A module's settings as a user gives them: texts as typed, choices as their values.
struct SettingsValues {
  bool debug = false;
  bool dhcp = false;
  bool udp_mode = false;
  std::string local_ip;
  std::string subnet_mask;
  std::string gateway;
  std::string local_port;
  int op_mode = 1;  // 0 client, 1 mixed, 2 server
  std::string server_ip;
  bool dns = false;
  std::string dns_server_ip;  // read only with DNS on
  std::string server_domain;  // read only with DNS on
  std::string server_port;
  std::string idle_time;
  std::string packing_time;
  std::string packing_size;
  std::string packing_char;  // one or two hexadecimal digits
  // The serial choices' codes; nothing when none is chosen.
  std::optional<long> baud_code;
  std::optional<long> data_bits;
  std::optional<long> parity;
  std::optional<long> stop_bits;
  std::optional<long> flow_control;
};

// The address fields, each refused with a message of its own.
enum class AddressField { kLocalIp, kSubnetMask, kGateway, kServerIp, kDnsServerIp };

// An address the user must correct; what() names the field ("Invalid IP Address.").
class AddressRefused : public std::runtime_error {
 public:
  explicit AddressRefused(AddressField field);
  AddressField field() const { return field_; }

 private:
  AddressField field_;
};

// Any other value that cannot be encoded; what() is "Invalid parameter value.".
class InvalidSetting : public std::runtime_error {
 public:
  InvalidSetting() : std::runtime_error(kInvalidParameterValue) {}
};

// Checks and encodes each value into `board` in the record's save order, writing each
// field as soon as it is read: a refusal leaves the fields before it changed. Throws
// AddressRefused or InvalidSetting. `Mac` and `FirmwareVersion` are left as they are.
void ApplySettings(const SettingsValues& values, BoardConfig& board);

// What every SETT carries whatever the values: not connected, the save marker and trailer.
void NormaliseForWrite(BoardConfig& board);

// The end of one settings write.
struct SettingsWriteResult {
  enum class Outcome { kConfirmed, kNoAnswer, kCancelled };
  Outcome outcome = Outcome::kCancelled;
  MacBytes mac{};
  // The SETC that confirmed it.
  std::optional<ConfigArrival> answer;
};

class SettingsWriteListener {
 public:
  virtual ~SettingsWriteListener() = default;
  // Once per write started: the module's SETC, the wait over, or the write cancelled.
  virtual void OnSettingsWriteResult(const SettingsWriteResult& result) = 0;
};

// How a write goes out.
struct SettingsWriteOptions {
  // How long to wait for the module's SETC; 0 waits until the write is cancelled.
  int wait_ms = 0;
  // False prepares the write and waits without sending (the SETT travels another way).
  bool send = true;
  std::optional<BoardRoute> route;
};

// One SETT for one module and the wait for that module's SETC. One write at a time per
// object; many objects may write to many modules at once.
class SettingsWrite {
 public:
  SettingsWrite(ConfigChannel& channel, EventLoop& loop, SettingsWriteListener& listener);
  ~SettingsWrite();
  SettingsWrite(const SettingsWrite&) = delete;
  SettingsWrite& operator=(const SettingsWrite&) = delete;

  // Normalises `record`, sends it as SETT (record.Mac names the module) and waits. A write
  // still running is cancelled first. Throws ModuleBusy when another write or firmware send
  // has the module, SocketError when the SETT could not be sent; nothing is then running.
  void Start(BoardConfig record, const SettingsWriteOptions& options);
  // Ends a running write with kCancelled; nothing is reported after that.
  void Cancel();
  bool running() const { return claim_ != nullptr; }
  // The record as it was sent.
  const BoardConfig& record() const { return record_; }

 private:
  void End(SettingsWriteResult::Outcome outcome, const ConfigArrival* answer);

  ConfigChannel& channel_;
  SettingsWriteListener& listener_;
  std::unique_ptr<Timer> wait_;
  BoardConfig record_;
  std::unique_ptr<ConfigChannel::MacClaim> claim_;
  std::unique_ptr<ConfigChannel::Waiter> waiter_;
};

}  // namespace lanthorn
