#pragma once
// An ordered list of callbacks, as widgets publish their events (a click, a value change).
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

// Listeners run in the order they were added. Invoke is safe against its own listeners: one
// added during a call waits for the next Invoke, one removed during a call is skipped, and when
// the list itself is destroyed by a listener the remaining ones are not called.
template <typename... Args>
class Listeners {
 public:
  using Id = uint64_t;
  using Callback = std::function<void(Args...)>;

  Listeners() = default;
  Listeners(const Listeners&) = delete;
  Listeners& operator=(const Listeners&) = delete;
  ~Listeners() { state_->alive = false; }

  // Answers an id that Remove accepts.
  Id Add(Callback f) {
    const Id id = state_->next_id++;
    state_->entries.push_back({id, std::move(f)});
    return id;
  }
  void Remove(Id id) {
    auto& e = state_->entries;
    std::erase_if(e, [id](const Entry& x) { return x.id == id; });
  }
  void Clear() { state_->entries.clear(); }
  size_t size() const { return state_->entries.size(); }
  bool empty() const { return state_->entries.empty(); }

  void Invoke(Args... args) const {
    const std::shared_ptr<State> state = state_;
    std::vector<Id> ids;
    ids.reserve(state->entries.size());
    for (const auto& e : state->entries) ids.push_back(e.id);
    for (const Id id : ids) {
      if (!state->alive) return;
      Callback f = state->Find(id);
      if (f) f(args...);
    }
  }

 private:
  struct Entry {
    Id id;
    Callback callback;
  };
  struct State {
    std::vector<Entry> entries;
    Id next_id = 1;
    bool alive = true;
    Callback Find(Id id) const {
      for (const auto& e : entries)
        if (e.id == id) return e.callback;
      return {};
    }
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace eng
