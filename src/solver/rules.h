#pragma once
// The rules of play on a solver position, with exact undo: a run moves onto an empty column or a
// card one rank higher of any suit; the stock deals one card onto every column, empty ones too;
// a movable run of six cards leaves for a foundation slot at once (the target after a play, the
// columns in order after a deal); a column left with only face-down cards turns its top card up.
#include "solver/position.h"

namespace solver {

// What Undo needs to take a move back.
struct Undo {
  Move move;
  std::array<uint8_t, kColumns> count{};
  std::array<uint8_t, kColumns> faceDown{};
  std::array<uint8_t, kColumns> movable{};
  // The suit of the run each column sent to a slot after the move, or -1.
  std::array<int8_t, kColumns> completedSuit{};
};

// Whether the play is allowed on `position`: 1 to movable cards of another column, onto an empty
// column or a card one rank above the first moved card.
bool CanPlay(const Position& position, int from, int to, int count);
bool CanDeal(const Position& position);

// Applies a legal move and answers how to take it back. An illegal move is the caller's fault.
Undo Apply(Position& position, const Move& move);
void TakeBack(Position& position, const Undo& undo);

}  // namespace solver
