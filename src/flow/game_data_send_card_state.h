#pragma once
// The re-deal of a restored game (state 2): the saved counters come back at once, the cards fly
// to their places, and a move time later every column is checked for a complete run (left by a
// save made while the move or deal that completed it was under way) before play begins.
#include "flow/game_play_state_base.h"
#include "play/visit_guard.h"

class Game;
class GameController;

// Puts every undealt stock pile and every foundation slot on its spot at once, the slots showing
// their pictures.
void SnapPilesAndSlots(Game& game);

class GameDataSendCardState : public GamePlayStateBase {
 public:
  // After entry, the columns are laid out this much later.
  static constexpr float kLayDelay = 0.1f;

  explicit GameDataSendCardState(GameController& controller);

 protected:
  void _OnEnter() override;
  void _OnExit() override { visit_.Next(); }

 private:
  void RestoreCounters();
  void LayColumns();

  GameController& controller_;
  VisitGuard visit_;
};
