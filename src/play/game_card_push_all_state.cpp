/*
 * Picks a column for the tapped run and plays the move through PlayCardMove, whose callback hands
 * the target column to the completion check. When there is no column, or the move is refused,
 * Refuse gives the error feedback and leads back to the waiting state.
 */
#include "play/game_card_push_all_state.h"

#include <utility>

#include "core/card.h"
#include "core/game_heap.h"
#include "flow/game.h"
#include "play/card_move.h"
#include "play/game_compele_ani_state.h"

namespace {

bool EndsInSuitOf(const GameHeap& gh, const Card& c) {
  const Card* top = gh.Top();
  return top && top->IsSameSuit(c);
}

}  // namespace

GameCardPushAllState::GameCardPushAllState(const PlayServices& services)
    : GameCardHandleState(GameState::PushAll), services_(services) {
  if (game) ghs = game->GHS();
}

GameHeap* GameCardPushAllState::FindBestGameHeap() const { return card ? FindBestGameHeap(*card) : nullptr; }

// One pass from left to right, with `mode` recording how good `best` is. Say the accepting columns
// are an empty one, one of another suit, then two of the same suit with movable runs of 2 and 4:
// each replaces the one before. A second run of 4 would not, as the comparison is strict.
GameHeap* GameCardPushAllState::FindBestGameHeap(const Card& c) const {
  GameHeap* best = nullptr;
  Comparer mode = Comparer::Null;
  for (GameHeap& gh : ghs) {
    if (&gh == c.gh() || !gh.CanPush(c)) continue;
    const bool empty = gh.CanMoveCount() == 0;
    const bool sameSuit = EndsInSuitOf(gh, c);
    if (!best) {
      best = &gh;
      if (!empty) mode = sameSuit ? Comparer::CanMoveCount : Comparer::Suit;
    } else if (mode == Comparer::Null) {
      if (!empty) {
        best = &gh;
        mode = sameSuit ? Comparer::CanMoveCount : Comparer::Suit;
      }
    } else if (mode == Comparer::Suit) {
      if (!empty && sameSuit) {
        best = &gh;
        mode = Comparer::CanMoveCount;
      }
    } else if (sameSuit && gh.CanMoveCount() > best->CanMoveCount()) {
      best = &gh;
    }
  }
  return best;
}

void GameCardPushAllState::_OnEnter() {
  visit_.Next();
  if (!game || !card || !card->gh()) {
    ToPlayState();
    return;
  }
  GameHeap* shown = game->GetUnMoveShow();
  // Taken and cleared in one step, so a later visit does not reuse it. A target that does not
  // accept the card gives way to the best column.
  GameHeap* toH = std::exchange(target, nullptr);
  if (!toH || !toH->CanPush(*card)) toH = FindBestGameHeap(*card);
  if (toH && PlayCardMove(*game, *card, *toH, shown, services_.sounds(),
                          visit_.Bind([this, toH] { EnterCompeleAni(*this, *toH); })))
    return;
  Refuse(shown);
}

void GameCardPushAllState::Refuse(GameHeap* shown) {
  services_.sounds().PlayError();
  card->Rotate();
  // With a shown group open, play resumes once its cards are back in place.
  if (shown) {
    CloseShownGroup(*shown, visit_.Bind([this] { ToPlayState(); }));
  } else {
    ToPlayState();
  }
}
