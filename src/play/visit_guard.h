#pragma once
// Ties the callbacks a state starts (tween ends, delayed calls) to the visit of the state that
// started them: once the state has been left, by its own successor or by a command that does
// not wait (a new game), a late callback of the old visit does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class VisitGuard {
 public:
  // Ends the current visit and starts the next; call on entry and on exit.
  void Next() { ++*count_; }
  // `f`, to run only while the visit current at this call lasts (and the guard exists).
  template <typename F>
  std::function<void()> Bind(F f) const {
    return [weak = std::weak_ptr<uint64_t>(count_), visit = *count_, f = std::move(f)]() mutable {
      if (const auto count = weak.lock(); count && *count == visit) f();
    };
  }

 private:
  std::shared_ptr<uint64_t> count_ = std::make_shared<uint64_t>(0);
};
