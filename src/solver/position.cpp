/*
 * Answers questions about a whole table from its column counts and the undealt piles, changing
 * nothing. IsWellFormed is the gate: it checks each column's counts before its cards, because the
 * counts bound the reads.
 */
#include "solver/position.h"

#include <array>
#include <string>

namespace solver {

bool Position::Won() const {
  if (PilesLeft() > 0) return false;
  for (const Column& column : columns)
    if (!column.Empty()) return false;
  return true;
}

int Position::CardsLeft() const {
  int cards = PilesLeft() * kColumns;
  for (const Column& column : columns) cards += column.count;
  return cards;
}

std::string MoveText(const Move& move) {
  if (move.kind == Move::Kind::Deal) return "deal";
  return std::to_string(move.from) + ">" + std::to_string(move.to) + " x" + std::to_string(move.count);
}

namespace {

bool ColumnWellFormed(const Column& c) {
  if (c.count > kMaxCards || c.faceDown > c.count || c.movable > c.count - c.faceDown) return false;
  if (c.count > c.faceDown && c.movable == 0) return false;
  // A column of face-down cards alone would already have turned its top one up.
  if (c.count > 0 && c.count == c.faceDown) return false;
  if (c.movable >= kRunLength) return false;
  // Ranks stop at 5, so values 6 and 7 never occur and the plain +1 in Continues cannot cross from
  // one suit into the next.
  for (int i = 0; i < c.count; ++i)
    if (RankOf(c.cards[i]) >= kRanks || SuitOf(c.cards[i]) > 3) return false;
  // Starts one above the run's lowest card: with 5 cards and a run of 3, it compares cards 3 and 4
  // with those beneath.
  for (int i = c.count - c.movable + 1; i < c.count; ++i)
    if (!Continues(c.cards[i], c.cards[i - 1])) return false;
  return true;
}

}  // namespace

bool IsWellFormed(const Position& position) {
  if (position.dealt < 0 || position.PilesLeft() < 0) return false;
  int cards = position.PilesLeft() * kColumns;
  for (const Column& column : position.columns) {
    if (!ColumnWellFormed(column)) return false;
    cards += column.count;
  }
  for (const auto& pile : position.stock)
    for (const CardValue c : pile)
      if (RankOf(c) >= kRanks || SuitOf(c) > 3) return false;
  return cards <= kMaxCards && position.completed >= 0 && position.completed <= kRuns;
}

}  // namespace solver
