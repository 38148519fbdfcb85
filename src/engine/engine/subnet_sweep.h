#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/socket.h"

namespace lanthorn {

inline constexpr int kLastHost = 255;
// How long a host has to accept a connection.
inline constexpr int kProbeBudgetMs = 95;
// Probes under way at once: enough that silent hosts cost a few budgets per sweep, not one
// budget each.
inline constexpr int kProbesInFlight = 128;

// The whole number a port text holds (blanks around it allowed), or nothing.
std::optional<std::int64_t> PortNumber(const std::string& text);

// One probe of a sweep: a host on a port, as the port was given.
struct SweepProbe {
  std::string address;
  std::string port_text;
};

struct SweepResult {
  SweepProbe probe;
  // The host accepted the connection within its budget.
  bool accepted = false;
  // Steps of the probe that failed; each failed on its own and the probe went on.
  int failed_steps = 0;
};

// The ports of a sweep in their order. They are asked for as the sweep reaches them, so a
// choice changed while it runs still counts for what has not been launched.
class SweepPorts {
 public:
  virtual ~SweepPorts() = default;
  virtual std::size_t PortCount() const = 0;
  // Whether port `index` is swept; asked once, when its turn comes.
  virtual bool PortChosen(std::size_t index) = 0;
  // Its text; asked again as each host's probe is launched.
  virtual std::string PortText(std::size_t index) = 0;
};

// Ports given once, every one swept.
class PortList : public SweepPorts {
 public:
  explicit PortList(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  std::size_t PortCount() const override { return texts_.size(); }
  bool PortChosen(std::size_t) override { return true; }
  std::string PortText(std::size_t index) override { return texts_.at(index); }

 private:
  std::vector<std::string> texts_;
};

// What a sweep reports, always in sweep order: by port, then by host.
class SweepEvents {
 public:
  virtual ~SweepEvents() = default;
  // `probe` is the one reported next; it may still be under way.
  virtual void SweepProbeNext(const SweepProbe& probe) = 0;
  virtual void SweepProbeDone(const SweepResult& result) = 0;
  // A port's text is not a number: the hosts it has left are skipped.
  virtual void SweepPortNotANumber(const std::string& port_text) = 0;
  // Every probe launched has been reported, and nothing more will be.
  virtual void SweepFinished() = 0;
  // Cancel closed the probes; nothing is reported after this.
  virtual void SweepCancelled() = 0;
};

// TCP connect probes of hosts 1..255 of one /24, port by port. Many probes are under way
// at once, each with its own time budget, on sockets of its own; their results are
// reported one by one in sweep order, so that a caller sees them as if the probes ran one
// after the other. Events may come from inside Start, Stop and Cancel.
class SubnetSweep {
 public:
  // `socket_name` names the first probe socket; the others take it with "_probe<n>".
  SubnetSweep(EventLoop& loop, SocketFactory& sockets, SweepEvents& events,
              const std::string& socket_name = "Winsock2");
  ~SubnetSweep();
  SubnetSweep(const SubnetSweep&) = delete;
  SubnetSweep& operator=(const SubnetSweep&) = delete;

  // Sweeps the hosts whose address is `prefix` followed by 1..255 ("10.0.0." gives
  // 10.0.0.1 to 10.0.0.255) on each chosen port of `ports`, which must outlive the sweep.
  // A sweep under way is cancelled first.
  void Start(const std::string& prefix, SweepPorts& ports);
  // Launches no more probes; those launched are still reported, then SweepFinished.
  void Stop();
  // Closes every probe socket and, when a sweep runs, reports SweepCancelled.
  void Cancel();
  bool running() const { return running_; }

 private:
  enum class Outcome { kPending, kAccepted, kNotListed };
  // A probe, or the point where a port's text was found not to be a number.
  struct Step {
    bool not_a_number = false;
    SweepProbe probe;
    std::int64_t port = 0;
    int failed_steps = 0;
    Outcome outcome = Outcome::kPending;
  };
  struct Slot {
    std::unique_ptr<Socket> socket;
    std::unique_ptr<Timer> budget;
    Step* step = nullptr;
  };

  // The next step of the sweep, asking for the ports now.
  std::optional<Step> NextStep();
  void Launch();
  void Begin(Slot& slot, Step& step);
  // Takes the result of a probe whose connection stands, failed or ran out of time.
  void Settle(Slot& slot, bool expired);
  void Deliver();
  void CloseProbes();

  SweepEvents& events_;
  std::vector<Slot> slots_;
  // Launched but not yet reported, in sweep order; references stay valid at both ends.
  std::deque<Step> steps_;
  SweepPorts* ports_ = nullptr;
  std::string prefix_;
  std::size_t next_port_ = 0;
  int next_host_ = 1;
  bool port_read_ = false;
  bool running_ = false;
  bool launching_ = false;
  bool exhausted_ = false;
  bool head_announced_ = false;
  bool delivering_ = false;
  // Counts sweeps, so that one started or cancelled inside an event leaves the outer
  // delivery nothing to do.
  std::uint64_t run_ = 0;
};

}  // namespace lanthorn
