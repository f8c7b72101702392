#pragma once
// State 6: checks one column for a complete run after a move or a stock deal. A complete run
// earns its bonus by the moves it took, flies into the first free foundation slot and is
// recorded; the last slot filled leads to the win, anything else to the caller's continuation.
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
