#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/firmware_send.h"
#include "platform/event_loop.h"
#include "platform/socket.h"

namespace lanthorn {

// How long a send waits for its connection to port 1470 to stand.
inline constexpr int kFirmwareConnectWaitMs = 10000;
inline constexpr char kNoConnectionInTime[] = "No connection within 10 s";

// Where one firmware send goes.
struct FirmwareTarget {
  BoardConfig record;  // its Mac names the module
  std::string host;    // the module's address, for the connection to port 1470
  std::optional<BoardRoute> route;
};

enum class FirmwareOutcome { kDelivered, kFailed, kCancelled };

class FirmwareSendListener {
 public:
  virtual ~FirmwareSendListener() = default;
  // A chunk was handed over: `sent` of `length` file bytes.
  virtual void OnFirmwareProgress(const MacBytes& mac, std::uint64_t sent,
                                  std::uint64_t length) = 0;
  // Once per send started; nothing about that send follows.
  virtual void OnFirmwareResult(const MacBytes& mac, FirmwareOutcome outcome,
                                const std::string& detail) = 0;
};

// Drives firmware sends from timers, many at once, each on a connection of its own: FIRS,
// 500 ms, the connection, then the stream at the pace and the verdict that FirmwareSend
// gives. Nothing blocks; the event loop runs throughout.
class FirmwareSendRunner {
 public:
  FirmwareSendRunner(ConfigChannel& channel, SocketFactory& sockets, EventLoop& loop,
                     FirmwareSendListener& listener);
  ~FirmwareSendRunner();
  FirmwareSendRunner(const FirmwareSendRunner&) = delete;
  FirmwareSendRunner& operator=(const FirmwareSendRunner&) = delete;

  // Starts sending `file` to the target. Throws ModuleBusy while the module has a settings
  // write or firmware send under way.
  void Start(const FirmwareTarget& target, std::unique_ptr<FileReader> file);
  // Closes the send's connection and reports kCancelled; harmless for a module not sending.
  void Cancel(const MacBytes& mac);
  void CancelAll();
  std::size_t running() const { return jobs_.size(); }

 private:
  struct Job;
  class Handling;
  void Connect(Job& job);
  void Connected(Job& job);
  void Step(Job& job);
  void Schedule(Job& job, double due);
  void Judge(Job& job, FirmwareVerdict verdict, const std::string& detail);
  void End(Job& job, FirmwareOutcome outcome, const std::string& detail);

  ConfigChannel& channel_;
  SocketFactory& sockets_;
  EventLoop& loop_;
  FirmwareSendListener& listener_;
  std::map<MacBytes, std::unique_ptr<Job>> jobs_;
  // Ended jobs wait here until no handler of theirs is running.
  std::vector<std::unique_ptr<Job>> ended_;
  int handling_ = 0;  // handlers of ours running, nested
};

}  // namespace lanthorn
