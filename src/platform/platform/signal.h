#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace lanthorn {

// A list of listeners called in the order they connected. The logic's rules and the view
// both listen to the same control, so one slot is not enough.
template <typename... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  void connect(Slot slot) { slots_.push_back(std::move(slot)); }

  void notify(Args... args) const {
    // Index loop: a slot may connect further slots while we run.
    for (std::size_t i = 0; i < slots_.size(); ++i) slots_[i](args...);
  }

 private:
  std::vector<Slot> slots_;
};

}  // namespace lanthorn
