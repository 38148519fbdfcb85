#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "engine/config_channel.h"
#include "platform/event_loop.h"

namespace lanthorn {

inline constexpr int kDiscoveryWaitMs = 2000;
// While answers are being lost, FIND goes out again: looked at this often, at most this
// often (the burst of answers to the FIND before has been read by then), and not later
// than this after the first FIND, so that the answers are in before the window's wait ends.
inline constexpr int kLossCheckMs = 100;
inline constexpr int kAskAgainSpacingMs = 300;
inline constexpr int kAskAgainUntilMs = 1500;

class DiscoveryListener {
 public:
  virtual ~DiscoveryListener() = default;
  // A module answered for the first time in this search.
  virtual void OnBoardFound(const ConfigArrival& answer) = 0;
  // The search is over: its wait ran out (`cancelled` false) or it was cancelled.
  virtual void OnDiscoveryEnded(bool cancelled) = 0;
  // Answers were lost and FIND went out again; Discovery::lost() says how many so far.
  virtual void OnAnswersLost() {}
};

// How a search goes out.
struct DiscoveryOptions {
  // How long answers are collected; 0 collects until the search is cancelled.
  int wait_ms = kDiscoveryWaitMs;
  // False collects without sending FIND (the request travels another way).
  bool send_find = true;
};

// One search: FIND to every network, then each module's first IMIN, by MAC, in the order
// they arrive; a module's further answers are dropped. When the system says answers were
// lost (a burst larger than the receive buffer), FIND goes out again: the modules listed
// answer again and stay one row each, the lost ones are added.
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
  // Answers lost in this search, and modules found only by asking again.
  std::uint64_t lost() const { return lost_; }
  std::size_t recovered() const { return recovered_; }

 private:
  void Take(const ConfigArrival& answer);
  void CheckForLoss();
  void End(bool cancelled);

  ConfigChannel& channel_;
  EventLoop& loop_;
  DiscoveryListener& listener_;
  std::unique_ptr<Timer> wait_;
  std::unique_ptr<Timer> loss_check_;
  double first_asked_ = 0;
  double last_asked_ = 0;
  std::uint64_t lost_at_last_ask_ = 0;
  std::uint64_t lost_ = 0;
  bool asked_again_ = false;
  std::size_t recovered_ = 0;
  std::unique_ptr<ConfigChannel::Waiter> waiter_;
  std::vector<ConfigArrival> found_;
  std::set<MacBytes> macs_;
};

}  // namespace lanthorn
