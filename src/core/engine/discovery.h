#pragma once

#include <memory>
#include <set>
#include <vector>

#include "engine/config_channel.h"
#include "platform/event_loop.h"

namespace lanthorn {

inline constexpr int kDiscoveryWaitMs = 2000;

class DiscoveryListener {
 public:
  virtual ~DiscoveryListener() = default;
  // A module answered for the first time in this search.
  virtual void OnBoardFound(const ConfigArrival& answer) = 0;
  // The search is over: its wait ran out (`cancelled` false) or it was cancelled.
  virtual void OnDiscoveryEnded(bool cancelled) = 0;
};

// How a search goes out.
struct DiscoveryOptions {
  // How long answers are collected; 0 collects until the search is cancelled.
  int wait_ms = kDiscoveryWaitMs;
  // False collects without sending FIND (the request travels another way).
  bool send_find = true;
};

// One search: FIND to every network, then each module's first IMIN, by MAC, in the order
// they arrive; a module's further answers are dropped.
class Discovery {
 public:
  Discovery(ConfigChannel& channel, EventLoop& loop, DiscoveryListener& listener);
  ~Discovery();
  Discovery(const Discovery&) = delete;
  Discovery& operator=(const Discovery&) = delete;

  // Starts a search; one still running is cancelled first. Throws SocketError when FIND
  // could not be sent; nothing is then running.
  void Start(const DiscoveryOptions& options);
  // Ends a running search with OnDiscoveryEnded(true); nothing is reported after that.
  void Cancel();
  bool running() const { return waiter_ != nullptr; }
  // The modules' first answers, in arrival order.
  const std::vector<ConfigArrival>& found() const { return found_; }

 private:
  void Take(const ConfigArrival& answer);
  void End(bool cancelled);

  ConfigChannel& channel_;
  DiscoveryListener& listener_;
  std::unique_ptr<Timer> wait_;
  std::unique_ptr<ConfigChannel::Waiter> waiter_;
  std::vector<ConfigArrival> found_;
  std::set<MacBytes> macs_;
};

}  // namespace lanthorn
