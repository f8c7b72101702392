#pragma once
// State 6: checks one column for a complete run after a move, a stock deal or a restore. A
// complete run earns its bonus by the moves it took (and 10 when lifting it turns a card up),
// is recorded and flies into the first free foundation slot; the last slot filled leads to the
// win, anything else to the caller's continuation. The record and its points come at entry, so
// a save while the run flies holds the whole completion.
#include <functional>

#include "flow/game_play_state_base.h"
#include "play/play_services.h"
#include "play/visit_guard.h"

class GameHeap;

class GameCompeleAniState final : public GamePlayStateBase {
 public:
  explicit GameCompeleAniState(const PlayServices& services = {});

  // The column to check and what to do when there is nothing more to do; set before entering.
  void Set(GameHeap* gh, std::function<void()> overCallBack);
  // Checks columns `first` to 5 in turn, each through this state, then runs `done`; a completion
  // that fills the last slot, or a table whose slots are all full after the checks, goes to the
  // win instead.
  void CheckColumns(int first, std::function<void()> done);

  GameHeap* gh = nullptr;
  std::function<void()> callBack;

 protected:
  void _OnEnter() override;
  void _OnExit() override { visit_.Next(); }

 private:
  PlayServiceSet services_;
  VisitGuard visit_;
};

// Hands `gh` to the completion state of the machine `from` is registered with, with the way
// back to the waiting state as its continuation, and enters it.
void EnterCompeleAni(GamePlayStateBase& from, GameHeap& gh);
// Checks every column from `first` on through that completion state, then returns `from` to the
// waiting state: after a stock deal, and after a restore, whose table may hold a complete run
// when the game was saved while the move or deal that completed it was still under way.
void EnterColumnChecks(GamePlayStateBase& from, int first = 0);
