#pragma once
// State 11: takes the last record off the action log and plays its undo. Undoing a completed run
// goes straight on to undo the record before it (the move or stock deal that completed it), so
// one press of undo always gives back a whole move.
#include "flow/game_play_state_base.h"
#include "play/visit_guard.h"

class GameUndoState final : public GamePlayStateBase {
 public:
  GameUndoState();

 protected:
  void _OnEnter() override;
  void _OnExit() override { visit_.Next(); }

 private:
  VisitGuard visit_;
};
