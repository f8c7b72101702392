#pragma once
// State 12: a tap opened or closed a column's shown group (or touched a card that cannot move);
// the column is laid out again and play resumes once its cards have had the move time.
#include "flow/game_play_state_base.h"
#include "play/visit_guard.h"

class GameShinrkState final : public GameCardHandleState {
 public:
  GameShinrkState();

 protected:
  void _OnEnter() override;
  void _OnExit() override { visit_.Next(); }

 private:
  VisitGuard visit_;
};
