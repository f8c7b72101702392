#pragma once
// The first launch's deal (state 3): the new game is saved on entry, every card goes in place at
// once under the tutorial panel, and play begins in the first frame with no panel open.
#include "flow/game_play_state_base.h"

class GameController;

class GameFirstSendCardState : public GamePlayStateBase {
 public:
  explicit GameFirstSendCardState(GameController& controller);

 protected:
  void _OnEnter() override;
  void _OnUpdate(float dt) override;

 private:
  GameController& controller_;
};
