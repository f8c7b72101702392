#pragma once
// The magic wand's state (10). The wand arrives with its own issue; until then entering the
// state says so in the debug log and play goes on at once.
#include "flow/game_play_state_base.h"

class GameCardMagicState : public GamePlayStateBase {
 public:
  GameCardMagicState() : GamePlayStateBase(GameState::Magic) {}

 protected:
  void _OnEnter() override;
};
