#pragma once
// The base of every game state: it keeps the state's id and its machine, and turns each call of
// the machine into a protected hook that does nothing here. Concrete states override the hooks
// (_OnEnter, _OnExit, _OnUpdate, _OnFixedUpdate, _OnLateUpdate) and pass their id to this
// constructor.
#include <cstdint>

#include "flow/game_state.h"
#include "flow/state_machine.h"

class StateBase;
using GameStateMachine = StateMachine<StateBase>;

class StateBase : public IState {
 public:
  explicit StateBase(uint32_t id) : id(id) {}
  explicit StateBase(GameState id) : StateBase(Id(id)) {}
  StateBase(const StateBase&) = delete;
  StateBase& operator=(const StateBase&) = delete;

  uint32_t ID() const override { return id; }
  IStateMachine* stateMachine() const override { return machine_; }
  // Keeps the machine; the typed view is set only when it is a machine of StateBase.
  void SetStateMachine(IStateMachine* machine) override;
  // The game's machine this state is registered with; null until then.
  GameStateMachine* StateMachine() const { return typedMachine_; }

  void OnEnter() override { _OnEnter(); }
  void OnExit() override { _OnExit(); }
  void OnUpdate(float dt) override { _OnUpdate(dt); }
  void OnFixedUpdate(float dt) override { _OnFixedUpdate(dt); }
  void OnLateUpdate(float dt) override { _OnLateUpdate(dt); }

 protected:
  virtual void _OnEnter() {}
  virtual void _OnExit() {}
  virtual void _OnUpdate(float /*dt*/) {}
  virtual void _OnFixedUpdate(float /*dt*/) {}
  virtual void _OnLateUpdate(float /*dt*/) {}

 private:
  const uint32_t id;
  IStateMachine* machine_ = nullptr;
  GameStateMachine* typedMachine_ = nullptr;
};
