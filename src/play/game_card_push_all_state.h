#pragma once
// State 9: tap-to-move. The tapped run goes to the best column that accepts it, or wobbles with
// the error sound when none does.
#include <span>

#include "flow/game_play_state_base.h"
#include "play/play_services.h"
#include "play/visit_guard.h"

class GameHeap;

class GameCardPushAllState final : public GameCardHandleState {
 public:
  // What the search compares the next accepting column on.
  enum class Comparer { Null = 0, Suit = 1, CanMoveCount = 2 };

  explicit GameCardPushAllState(const PlayServices& services = {});

  // The column the tapped `card` goes to: a non-empty column ending in its suit with the longest
  // movable run (the leftmost of equals); else the leftmost non-empty column of another suit;
  // else the leftmost empty column; none when no column accepts it.
  GameHeap* FindBestGameHeap() const;
  GameHeap* FindBestGameHeap(const Card& c) const;
  // The column the next visit moves the card to instead of the best one (a solver's line);
  // used once.
  GameHeap* target = nullptr;

 protected:
  void _OnEnter() override;
  void _OnExit() override { visit_.Next(); }

 private:
  void Refuse(GameHeap* shown);

  PlayServiceSet services_;
  std::span<GameHeap> ghs;
  VisitGuard visit_;
};
