#pragma once
// Redo: plays again the record undo took back last, with the counters the action itself gave
// (a move counts, a turned-up card and a completed run score), and the table animated to the
// result. A move whose undo also took back the run it completed completes that run again, so
// one redo gives back what one undo took.
#include "flow/game_play_state_base.h"
#include "play/visit_guard.h"

class GameRedoState final : public GamePlayStateBase {
 public:
  GameRedoState();

 protected:
  void _OnEnter() override;
  void _OnExit() override { visit_.Next(); }

 private:
  // Redoes the next record on the model with its counters; false (logged) when there is none
  // or it does not fit the table, which leaves nothing more to redo.
  bool RedoOne();
  // Lays the table out for the model with animation; answers how long it takes.
  float Animate();
  void Finish();

  bool completed_ = false;
  VisitGuard visit_;
};
