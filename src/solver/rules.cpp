/*
 * Plays moves on a position in place and takes them back. Apply saves every column's counts,
 * pushes the moved or dealt cards, shrinks the source of a play and then sends off full runs;
 * TakeBack puts back the cards that may have been overwritten and only then the counts. Moves must
 * be undone in reverse order, because an Undo holds counts and suits but no other cards.
 */
#include "solver/rules.h"

namespace solver {

namespace {

int FaceUpBelowRun(const Column& c) { return c.count - c.faceDown - c.movable; }

// The movable run is gone: the face-up cards below rebuild it as far as they continue, and a
// column left with face-down cards only turns its top one up.
void Rebuild(Column& c) {
  // The first card joins unconditionally, the next ones only while they continue the run. With 5
  // cards, 2 face down and no run, card 4 joins, then card 3 if card 4 continues it, then card 2
  // likewise.
  while (FaceUpBelowRun(c) > 0) {
    const CardValue below = c.cards[c.count - c.movable - 1];
    if (c.movable > 0 && !Continues(c.cards[c.count - c.movable], below)) break;
    ++c.movable;
  }
  if (c.movable == 0 && c.faceDown > 0 && c.faceDown == c.count) {
    --c.faceDown;
    c.movable = 1;
  }
}

// `count` must not exceed the movable run. What is left of a run is still a run, so only a run
// wholly gone calls for a rebuild.
void RemoveTop(Column& c, int count) {
  c.count = static_cast<uint8_t>(c.count - count);
  c.movable = static_cast<uint8_t>(c.movable - count);
  if (c.movable == 0) Rebuild(c);
}

void Push(Column& c, const CardValue* cards, int count) {
  // Decided before the count changes, while Top() is still the old top card. Two cards put on a
  // run of 3 make a run of 5 if they continue it, otherwise a run of 2 that blocks the old one.
  const bool continues = c.movable > 0 && Continues(cards[0], c.Top());
  for (int i = 0; i < count; ++i) c.cards[c.count + i] = cards[i];
  c.count = static_cast<uint8_t>(c.count + count);
  c.movable = static_cast<uint8_t>(continues ? c.movable + count : count);
}

// Sends a six-card movable run to a slot; answers its suit, or -1 when there is none.
int8_t CompleteIfFull(Position& position, Column& c) {
  if (c.movable != kRunLength) return -1;
  const int8_t suit = static_cast<int8_t>(SuitOf(c.Top()));
  c.movable = kRunLength;
  RemoveTop(c, kRunLength);
  ++position.completed;
  return suit;
}

// The suit alone is enough to write the run again, since a complete run always holds ranks 5 down
// to 0.
void PutRunBack(Position& position, Column& c, int8_t suit) {
  if (suit < 0) return;
  for (int i = 0; i < kRunLength; ++i) c.cards[c.count + i] = MakeCard(kRanks - 1 - i, suit);
  c.count = static_cast<uint8_t>(c.count + kRunLength);
  --position.completed;
}

void Remember(Undo& undo, const Position& position) {
  for (int i = 0; i < kColumns; ++i) {
    const Column& c = position.columns[i];
    undo.count[i] = c.count;
    undo.faceDown[i] = c.faceDown;
    undo.movable[i] = c.movable;
    undo.completedSuit[i] = -1;
  }
}

void Restore(Column& c, const Undo& undo, int i) {
  c.count = undo.count[i];
  c.faceDown = undo.faceDown[i];
  c.movable = undo.movable[i];
}

}  // namespace

bool CanPlay(const Position& position, int from, int to, int count) {
  if (from < 0 || from >= kColumns || to < 0 || to >= kColumns || from == to) return false;
  const Column& source = position.columns[from];
  if (count < 1 || count > source.movable) return false;
  const Column& target = position.columns[to];
  // Looks at the lowest card that moves: if it has rank 3, the target's top must have rank 4.
  return target.Empty() || RankOf(target.Top()) == RankOf(source.cards[source.count - count]) + 1;
}

bool CanDeal(const Position& position) { return position.PilesLeft() > 0; }

Undo Apply(Position& position, const Move& move) {
  Undo undo;
  undo.move = move;
  Remember(undo, position);
  if (move.kind == Move::Kind::Deal) {
    const auto& pile = position.stock[position.dealt++];
    for (int i = 0; i < kColumns; ++i) Push(position.columns[i], &pile[i], 1);
    // A second loop, so that all six cards lie on the table before any run leaves.
    for (int i = 0; i < kColumns; ++i) undo.completedSuit[i] = CompleteIfFull(position, position.columns[i]);
    return undo;
  }
  Column& from = position.columns[move.from];
  Column& to = position.columns[move.to];
  // Comes before RemoveTop, since the address of the moved cards is worked out from the source's
  // old count.
  Push(to, &from.cards[from.count - move.count], move.count);
  RemoveTop(from, move.count);
  undo.completedSuit[move.to] = CompleteIfFull(position, to);
  return undo;
}

void TakeBack(Position& position, const Undo& undo) {
  const Move& move = undo.move;
  if (move.kind == Move::Kind::Deal) {
    --position.dealt;
    for (int i = 0; i < kColumns; ++i) {
      Column& c = position.columns[i];
      PutRunBack(position, c, undo.completedSuit[i]);
      Restore(c, undo, i);
    }
    return;
  }
  Column& from = position.columns[move.from];
  Column& to = position.columns[move.to];
  // The moved cards may have left with the run, so it must return before they are copied out of
  // the target.
  PutRunBack(position, to, undo.completedSuit[move.to]);
  const int first = undo.count[move.to];
  // Later moves may have overwritten the source's old slots. If the source had 7 cards, the target
  // 4, and 2 moved, the target's cards 4 and 5 return to slots 5 and 6.
  for (int i = 0; i < move.count; ++i) from.cards[undo.count[move.from] - move.count + i] = to.cards[first + i];
  Restore(from, undo, move.from);
  Restore(to, undo, move.to);
}

}  // namespace solver
