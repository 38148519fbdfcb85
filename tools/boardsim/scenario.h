#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "protocol/board_config.h"

namespace lanthorn {

inline constexpr int kMaxModules = 10000;
inline constexpr int kDefaultSetcDelayMs = 50;
inline constexpr int kMaxDelayMs = 600000;
inline constexpr int kMinAnswerSize = 86;  // tag + the 82 record bytes of an answer
inline constexpr int kMaxAnswerSize = 1024;
inline constexpr int kMaxAnswerCopies = 100;

// When one emulated module answers and how it misbehaves.
struct ModuleBehaviour {
  int find_delay_ms = 0;
  int setc_delay_ms = kDefaultSetcDelayMs;
  int answer_size = kMinAnswerSize;
  int answer_copies = 1;
  bool no_find = false;
  bool malformed = false;
  bool short_answer = false;
  bool no_setc = false;
  bool setc_other_mac = false;
  bool refuse_firmware = false;
  std::optional<qint64> break_firmware_after;
  std::optional<qint64> close_firmware_after;
  // Stops reading the stream after this many file bytes and keeps the connection open.
  std::optional<qint64> stall_firmware_after;
};

// One emulated module: the record it answers with and its behaviour.
struct SimModule {
  BoardConfig record;
  ModuleBehaviour behaviour;
};

// The numbers of a behaviour that the command line and the scenario set by name.
enum class BehaviourValue { kFindDelay, kSetcDelay, kAnswerSize };

// The record of the index-th generated module (1-based): MAC 02:00:00 + the index,
// address 10.77.0.<index> (the first module holds the private LAN's own address).
BoardConfig DefaultRecord(int index);
std::vector<SimModule> DefaultModules(int count);

// Each returns an empty text on success, else what is wrong.
QString SetBehaviourValue(ModuleBehaviour& behaviour, BehaviourValue which, qint64 value);
// "NAME" or "NAME=VALUE", e.g. "duplicate", "break-firmware=1024".
QString ApplyFault(ModuleBehaviour& behaviour, const QString& fault);
std::optional<MacBytes> ParseMac(const QString& text);

// Modules from a scenario document, in answer order.
bool LoadScenario(const QByteArray& json, std::vector<SimModule>* modules, QString* error);

}  // namespace lanthorn
