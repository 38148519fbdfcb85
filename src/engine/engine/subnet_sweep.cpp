#include "engine/subnet_sweep.h"

#include <cctype>
#include <climits>

namespace lanthorn {

namespace {

// Room for the results of the probes under way and of as many already settled.
constexpr std::size_t kLookahead = 2 * std::size_t{kProbesInFlight};

// A connect the system turns down at once is a host that refuses, not a failing step.
bool IsRefusal(int number) {
  return number == socket_error::kConnectionRefused ||
         number == socket_error::kNetworkUnreachable || number == socket_error::kTimedOut ||
         number == socket_error::kConnectionReset;
}

}  // namespace

std::optional<std::int64_t> PortNumber(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  const std::size_t end = text.find_last_not_of(' ');
  if (i == std::string::npos) return std::nullopt;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (i > end) return std::nullopt;
  std::int64_t value = 0;
  for (; i <= end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    // Anything this long is out of every port range; keep it from overflowing.
    if (value > INT32_MAX) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

SubnetSweep::SubnetSweep(EventLoop& loop, SocketFactory& sockets, SweepEvents& events,
                         const std::string& socket_name)
    : events_(events) {
  slots_.resize(kProbesInFlight);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    slot.socket = sockets.CreateSocket(
        SocketProtocol::kTcp, i == 0 ? socket_name : socket_name + "_probe" + std::to_string(i));
    SocketHandlers handlers;
    handlers.connect = [this, i] { Settle(slots_[i], false); };
    handlers.error = [this, i](int, const std::string&) { Settle(slots_[i], false); };
    slot.socket->SetHandlers(std::move(handlers));
    slot.budget = loop.CreateTimer();
    slot.budget->SetTickHandler([this, i] { Settle(slots_[i], true); });
  }
}

SubnetSweep::~SubnetSweep() {
  for (Slot& slot : slots_) slot.socket->SetHandlers({});
}

void SubnetSweep::Start(const std::string& prefix, SweepPorts& ports) {
  Cancel();
  ++run_;
  ports_ = &ports;
  prefix_ = prefix;
  next_port_ = 0;
  next_host_ = 1;
  port_read_ = false;
  running_ = true;
  launching_ = true;
  exhausted_ = false;
  head_announced_ = false;
  delivering_ = false;
  Launch();
  Deliver();
}

void SubnetSweep::Stop() {
  if (!running_) return;
  launching_ = false;
  Deliver();
}

void SubnetSweep::Cancel() {
  const bool was_running = running_;
  ++run_;
  running_ = false;
  delivering_ = false;
  CloseProbes();
  if (was_running) events_.SweepCancelled();
}

std::optional<SubnetSweep::Step> SubnetSweep::NextStep() {
  const auto next_port = [this] {
    ++next_port_;
    next_host_ = 1;
    port_read_ = false;
  };
  while (next_port_ < ports_->PortCount()) {
    if (!port_read_) {
      port_read_ = true;
      if (!ports_->PortChosen(next_port_)) {
        next_port();
        continue;
      }
    }
    Step step;
    step.probe.port_text = ports_->PortText(next_port_);
    const auto port = PortNumber(step.probe.port_text);
    if (!port) {
      step.not_a_number = true;
      step.outcome = Outcome::kNotListed;
      next_port();
      return step;
    }
    step.port = *port;
    step.probe.address = prefix_ + std::to_string(next_host_);
    if (++next_host_ > kLastHost) next_port();
    return step;
  }
  return std::nullopt;
}

void SubnetSweep::Launch() {
  const std::uint64_t run = run_;
  while (running_ && run == run_ && launching_ && !exhausted_ && steps_.size() < kLookahead) {
    Slot* free_slot = nullptr;
    for (Slot& slot : slots_) {
      if (slot.step == nullptr) {
        free_slot = &slot;
        break;
      }
    }
    if (free_slot == nullptr) return;
    std::optional<Step> next = NextStep();
    // Asking for the ports may have let the caller cancel or restart.
    if (run != run_ || !running_) return;
    if (!next) {
      exhausted_ = true;
      return;
    }
    steps_.push_back(std::move(*next));
    if (!steps_.back().not_a_number) Begin(*free_slot, steps_.back());
  }
}

void SubnetSweep::Begin(Slot& slot, Step& step) {
  Socket& socket = *slot.socket;
  // Each step that fails counts and the probe goes on with the next one.
  const auto attempt = [&step](auto&& action) {
    try {
      action();
    } catch (const SocketError&) {
      ++step.failed_steps;
    }
  };
  attempt([&] { socket.close(); });
  attempt([&] { socket.setLocalPort(0); });
  attempt([&] { socket.setRemoteHost(step.probe.address); });
  attempt([&] {
    if (step.port < INT_MIN || step.port > INT_MAX) {
      throw SocketError(socket_error::kAddressNotAvailable, "Port number out of range");
    }
    socket.setRemotePort(static_cast<int>(step.port));
  });
  try {
    socket.connect();
  } catch (const SocketError& failure) {
    if (!IsRefusal(failure.number())) ++step.failed_steps;
    step.outcome = Outcome::kNotListed;  // nothing is under way to wait for
    return;
  }
  slot.step = &step;
  slot.budget->SetInterval(kProbeBudgetMs);
  slot.budget->SetEnabled(true);
}

void SubnetSweep::Settle(Slot& slot, bool expired) {
  if (slot.step == nullptr) return;
  const int state = slot.socket->state();
  Outcome outcome = Outcome::kNotListed;  // refused, failed or in any other state
  if (state == socket_state::kConnected) {
    outcome = Outcome::kAccepted;
  } else if (state == socket_state::kConnecting || state == socket_state::kClosed) {
    // Still on its way; a host that answers later than its budget is not listed.
    if (!expired) return;
  }
  slot.step->outcome = outcome;
  slot.step = nullptr;
  slot.budget->SetEnabled(false);
  slot.socket->close();
  Launch();
  Deliver();
}

void SubnetSweep::Deliver() {
  if (delivering_ || !running_) return;
  const std::uint64_t run = run_;
  // An event handler that ends the program unwinds through here; the sweep is not stuck.
  struct Guard {
    SubnetSweep& sweep;
    std::uint64_t run;
    ~Guard() {
      if (sweep.run_ == run) sweep.delivering_ = false;
    }
  } guard{*this, run};
  delivering_ = true;
  while (!steps_.empty()) {
    Step& head = steps_.front();
    if (head.not_a_number) {
      const std::string text = head.probe.port_text;
      steps_.pop_front();
      events_.SweepPortNotANumber(text);
      if (run != run_) return;
      Launch();
      continue;
    }
    if (!head_announced_) {
      head_announced_ = true;
      events_.SweepProbeNext(head.probe);
      if (run != run_) return;
    }
    if (head.outcome == Outcome::kPending) return;
    const SweepResult result{head.probe, head.outcome == Outcome::kAccepted, head.failed_steps};
    steps_.pop_front();
    head_announced_ = false;
    events_.SweepProbeDone(result);
    if (run != run_) return;
    Launch();
    if (run != run_) return;
  }
  if (!launching_ || exhausted_) {
    running_ = false;
    delivering_ = false;
    CloseProbes();
    events_.SweepFinished();
  }
}

void SubnetSweep::CloseProbes() {
  for (Slot& slot : slots_) {
    slot.step = nullptr;
    slot.budget->SetEnabled(false);
    slot.socket->close();
  }
  steps_.clear();
  head_announced_ = false;
}

}  // namespace lanthorn
