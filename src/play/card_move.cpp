/*
 * Carries out a player's move of a run: counters and sound, then model and action log, then
 * colours and animation. The checks stand before the first change, so a refused move leaves the
 * game as it was. The record is built here from what Remove answers.
 */
#include "play/card_move.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/card.h"
#include "core/counters.h"
#include "core/game_heap.h"
#include "flow/game.h"
#include "play/action_play.h"
#include "play/play_services.h"
#include "play/scoring.h"

bool PlayCardMove(Game& game, Card& card, GameHeap& toH, GameHeap* shown, MoveSounds& sounds,
                  std::function<void()> arrived) {
  GameHeap* from = card.gh();
  const int f = game.GetGameHeapIndex(from);
  const int t = game.GetGameHeapIndex(&toH);
  if (f < 0 || t < 0 || f == t || !from->IsCanMove(card) || !toH.CanPush(card)) return false;

  game.set_steps(Incremented(game.steps()));
  game.SetMoves(Incremented(game.Moves()));
  sounds.PlayFlipCard();
  // Collected before Remove, while the run still lies in its column; its size goes into the
  // record.
  const std::vector<Card*> cards = card.ToCards();
  const bool filp = from->Remove(card);
  game.AddAction(std::make_unique<ActionPlay>(static_cast<int>(cards.size()), f, t, filp));
  toH.Push(cards);

  if (filp) {
    game.SetScores(SaturatingAdd(game.Scores(), kTurnUpScore));
    from->FilpTopAni(true);
  } else {
    from->SetCanMoveColor();
  }
  if (shown) {
    shown->SetUnMoveShow(nullptr);
    shown->SetCardColor();
    // The source and the target are re-laid below anyway.
    if (shown != &toH && shown != from) shown->ResetCardPos({}, true);
  }
  from->ResetCardPos({}, true);
  // The column is held by reference until its cards arrive, so it must outlive the animation.
  // Greying comes before `arrived`, which may already change the state.
  toH.ResetCardPos(
      [&toH, arrived = std::move(arrived)] {
        toH.SetUnMoveColor();
        if (arrived) arrived();
      },
      true);
  return true;
}

void CloseShownGroup(GameHeap& shown, std::function<void()> arrived) {
  shown.SetUnMoveShow(nullptr);
  shown.SetCardColor();
  shown.ResetCardPos(std::move(arrived), true);
}
