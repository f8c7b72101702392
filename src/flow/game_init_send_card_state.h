#pragma once
// The animated deal of a new game (state 1): the new game is saved on entry, then one card
// leaves for its column at each interval, the top cards turn up and play begins. The deal waits
// while an interstitial is on screen; a layout change ends it at once, the table's own layout
// listener then putting every card in place.
#include <array>

#include "flow/game_play_state_base.h"

class GameController;
class GameHeap;

class GameInitSendCardState : public GamePlayStateBase {
 public:
  // The cards leave (sendCardTime - moveTime) / 30 s apart. Registers the layout listener.
  GameInitSendCardState(GameController& controller, float sendCardTime);

  // The layout listener: while the deal runs, play begins at once.
  void OnLayChange(int layout, float scale);

  float interval() const { return interval_; }

 protected:
  void _OnEnter() override;
  void _OnUpdate(float dt) override;

 private:
  void DealNextCard();
  void BeginPlay();

  GameController& controller_;
  const float interval_;
  float timer = 0;
  int heapIndex = 0;
  int cardIndex = 0;
  int step = 0;
  bool playAudio = false;
};
