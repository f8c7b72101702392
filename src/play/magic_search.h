#pragma once
// The magic wand's choice of buried cards. The columns are ordered by the rank of their run
// heads (lowest first, empty columns last); each head of the lower half is paired with the
// column half a table further on, and for it the first buried card (face down, or face up under
// a column's movable run) one rank higher and of its suit is chosen, to go onto the end of the
// partner column. A column whose first such card would land on an identical card is passed
// over; no card is chosen twice. With six columns at most three cards are chosen. The working
// arrays are kept between uses, so a search allocates nothing.
#include <array>
#include <vector>

#include "core/table_model.h"
#include "play/action_magic.h"

class MagicSearch {
 public:
  // One column and the head of its movable run (none for an empty column).
  struct CardHeap {
    Card* card = nullptr;
    GameHeap* heap = nullptr;
  };

  MagicSearch();

  // Reads the run heads of `table` and orders them (ascending rank, equal ranks in column
  // order, then the empty columns).
  void SetMoveCards(TableModel& table);
  // Chooses the cards and their target columns from the ordered heads.
  void FindMoveCardsAndMoveHeap();
  // Both, answering the moves in the order they are to be made (empty: nothing to dig out).
  const std::vector<ActionMagic::Move>& Search(TableModel& table);

  const std::array<CardHeap, TableModel::kColumnCount>& heapCards() const { return heapCards_; }
  const std::vector<Card*>& moveCards() const { return moveCards_; }
  const std::vector<GameHeap*>& moveHeap() const { return moveHeap_; }
  const std::vector<ActionMagic::Move>& moves() const { return moves_; }

 private:
  // The first buried card of `gh` with `rank` and `suit` that is not chosen yet; none.
  Card* FirstCandidate(const GameHeap& gh, int rank, int suit) const;
  bool Chosen(const Card* c) const;

  TableModel* table_ = nullptr;
  std::array<CardHeap, TableModel::kColumnCount> heapCards_{};
  std::vector<Card*> moveCards_;
  std::vector<GameHeap*> moveHeap_;
  std::vector<ActionMagic::Move> moves_;
};
