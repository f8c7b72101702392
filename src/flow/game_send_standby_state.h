#pragma once
// The deal of one stock pile (state 7): the highest undealt pile goes face up onto the columns,
// the top cards turn, and then every column from 0 to 5 in turn is checked for a completed run
// by the completion state before play resumes.
#include "flow/game_play_state_base.h"
#include "play/visit_guard.h"

class GameController;

class GameSendStandbyState : public GamePlayStateBase {
 public:
  explicit GameSendStandbyState(GameController& controller);

  // Hands column `index` to the completion state, continuing with the next column, or with play
  // after column 5.
  void CheakGameHeap(int index);

 protected:
  void _OnEnter() override;
  void _OnExit() override { visit_.Next(); }

 private:
  void FlipTops();

  GameController& controller_;
  VisitGuard visit_;
};
