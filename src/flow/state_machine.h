#pragma once
// A generic state machine: it owns one state object per id, keeps one of them current and
// forwards the per-frame calls to it. There is no transition table; each state names its
// successor by id. Everything runs on the main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/log.h"

// What a state may ask of the machine it is registered with, whatever the machine's state type.
class IStateMachine {
 public:
  virtual ~IStateMachine() = default;
  virtual void InitState(uint32_t id) = 0;
  virtual void ChangeState(uint32_t id) = 0;
  virtual bool IsState(uint32_t id) const = 0;

  // The same, for an enumeration of state ids.
  template <typename E>
    requires std::is_enum_v<E>
  void InitState(E id) { InitState(static_cast<uint32_t>(id)); }
  template <typename E>
    requires std::is_enum_v<E>
  void ChangeState(E id) { ChangeState(static_cast<uint32_t>(id)); }
  template <typename E>
    requires std::is_enum_v<E>
  bool IsState(E id) const { return IsState(static_cast<uint32_t>(id)); }
};

// The interface every state offers. The machine calls OnEnter and OnExit around each transition
// and the per-frame passes while the state is current; `dt` is the frame's (or the fixed
// step's) duration in seconds.
class IState {
 public:
  virtual ~IState() = default;
  virtual uint32_t ID() const = 0;
  // The machine the state is registered with; null until then.
  virtual IStateMachine* stateMachine() const = 0;
  // Called by the machine when it registers the state.
  virtual void SetStateMachine(IStateMachine* machine) = 0;
  virtual void OnEnter() = 0;
  virtual void OnExit() = 0;
  virtual void OnUpdate(float dt) = 0;
  virtual void OnFixedUpdate(float dt) = 0;
  virtual void OnLateUpdate(float dt) = 0;
};

// The machine over states of type T (the game uses StateMachine<StateBase>). Transitions run
// synchronously on the caller's stack: a state's OnEnter may itself change state, and the
// machine then leaves the state just entered before the outer call returns. Unknown ids and
// duplicate registrations are logged and otherwise ignored; the current state stays.
template <typename T>
class StateMachine final : public IStateMachine {
  static_assert(std::is_base_of_v<IState, T>, "states must implement IState");

 public:
  StateMachine() = default;
  StateMachine(const StateMachine&) = delete;
  StateMachine& operator=(const StateMachine&) = delete;

  using IStateMachine::ChangeState;
  using IStateMachine::InitState;
  using IStateMachine::IsState;

  // Takes the state and files it under its id, telling it its machine, and answers it. When the
  // id is taken already, logs "The state is registered", drops the new state and answers null.
  template <typename S>
    requires std::is_base_of_v<T, S>
  S* RegisterState(std::unique_ptr<S> state) {
    if (!state) return nullptr;
    const uint32_t id = state->ID();
    if (stateDictionary_.contains(id)) {
      eng::LogError("The state is registered");
      return nullptr;
    }
    S* raw = state.get();
    raw->SetStateMachine(this);
    stateDictionary_.emplace(id, std::move(state));
    return raw;
  }

  // Makes the state current and enters it, without leaving the state that was current before.
  // An unknown id logs "The state is not find" and changes nothing.
  void InitState(uint32_t id) override {
    T* state = Find(id);
    if (!state) {
      eng::LogError("The state is not find");
      return;
    }
    currentState_ = state;
    state->OnEnter();
  }
  void InitState(const IState& state) { InitState(state.ID()); }

  // Leaves the current state (if any) and enters the one registered under `id`; changing to the
  // current id leaves and re-enters it. An unknown id logs "The state<id> is not find" and keeps
  // the current state without leaving it.
  void ChangeState(uint32_t id) override {
    T* next = Find(id);
    if (!next) {
      eng::LogError("The state" + std::to_string(id) + " is not find");
      return;
    }
    if (currentState_) currentState_->OnExit();
    currentState_ = next;
    next->OnEnter();
  }
  // Enters the registered state with the id of `state`, whatever object was passed.
  void ChangeState(const IState& state) { ChangeState(state.ID()); }

  // Whether a state is current and has this id.
  bool IsState(uint32_t id) const override { return currentState_ && currentState_->ID() == id; }

  // The current state; null before the first InitState.
  T* GetCurrentState() const { return currentState_; }

  // The registered state with that id as an L, for a caller that sets its fields before entering
  // it. An unknown id logs "The state is not find" and answers null; a state of another type is
  // a programming error, logged, and answers null too.
  template <typename L>
  L* GetState(uint32_t id) const {
    T* state = Find(id);
    if (!state) {
      eng::LogError("The state is not find");
      return nullptr;
    }
    L* typed = dynamic_cast<L*>(state);
    if (!typed) eng::LogError("The state" + std::to_string(id) + " is not of the requested type");
    return typed;
  }
  template <typename L, typename E>
    requires std::is_enum_v<E>
  L* GetState(E id) const {
    return GetState<L>(static_cast<uint32_t>(id));
  }

  // The per-frame passes, forwarded to the current state when there is one.
  void OnUpdate(float dt) {
    if (currentState_) currentState_->OnUpdate(dt);
  }
  void OnFixedUpdate(float dt) {
    if (currentState_) currentState_->OnFixedUpdate(dt);
  }
  void OnLateUpdate(float dt) {
    if (currentState_) currentState_->OnLateUpdate(dt);
  }

  const std::map<uint32_t, std::unique_ptr<T>>& StateDictionary() const { return stateDictionary_; }

 private:
  T* Find(uint32_t id) const {
    auto it = stateDictionary_.find(id);
    return it == stateDictionary_.end() ? nullptr : it->second.get();
  }

  std::map<uint32_t, std::unique_ptr<T>> stateDictionary_;
  T* currentState_ = nullptr;
};
