/*
 * Digs out buried cards that extend the lowest movable runs. SetMoveCards records the table and
 * sorts its run heads, FindMoveCardsAndMoveHeap reads that order to pair heads with target
 * columns, and Search runs both in that order. The pairing depends on the sort having been done
 * for the same table, since it follows the stored card and column pointers.
 */
#include "play/magic_search.h"

#include <algorithm>

#include "core/card.h"
#include "core/game_heap.h"

MagicSearch::MagicSearch() {
  constexpr size_t kMostCards = TableModel::kColumnCount / 2;
  moveCards_.reserve(kMostCards);
  moveHeap_.reserve(kMostCards);
  moves_.reserve(kMostCards);
}

void MagicSearch::SetMoveCards(TableModel& table) {
  table_ = &table;
  for (int i = 0; i < TableModel::kColumnCount; ++i) {
    GameHeap& gh = table.GHS()[i];
    heapCards_[i] = {gh.Count() == 0 ? nullptr : gh.Item(gh.Count() - gh.CanMoveCount()), &gh};
  }
  // Insertion sort: a head moves left past empty columns and past strictly higher heads.
  for (size_t i = 1; i < heapCards_.size(); ++i) {
    const CardHeap entry = heapCards_[i];
    // An empty column stays put and is pushed right as heads move past it, so empty columns gather
    // at the end.
    if (!entry.card) continue;
    size_t j = i;
    // The strict comparison keeps equal ranks in column order. Heads 5, 9, 2, none, 7, 2 in
    // columns 0 to 5 end up as columns 2, 5, 0, 4, 1, 3.
    while (j > 0 && (!heapCards_[j - 1].card || heapCards_[j - 1].card->Number() > entry.card->Number())) {
      heapCards_[j] = heapCards_[j - 1];
      --j;
    }
    heapCards_[j] = entry;
  }
}

// Compares pointers, not rank and suit, so another copy of a chosen card can still be picked for a
// second head of the same kind.
bool MagicSearch::Chosen(const Card* c) const {
  return std::find(moveCards_.begin(), moveCards_.end(), c) != moveCards_.end();
}

Card* MagicSearch::FirstCandidate(const GameHeap& gh, int rank, int suit) const {
  // The movable run sits at the end: with 9 cards and 3 movable, only indices 0 to 5 are searched.
  const int buried = gh.Count() - gh.CanMoveCount();
  for (int k = 0; k < buried; ++k) {
    Card* x = gh.Item(k);
    if (x && x->Number() == rank && x->Suit() == suit && !Chosen(x)) return x;
  }
  return nullptr;
}

void MagicSearch::FindMoveCardsAndMoveHeap() {
  moveCards_.clear();
  moveHeap_.clear();
  moves_.clear();
  if (!table_) return;
  // With six columns, sorted entry 0 goes with 3, 1 with 4 and 2 with 5.
  const size_t h = heapCards_.size() / 2;
  for (size_t i = 0; i < h; ++i) {
    const Card* low = heapCards_[i].card;
    GameHeap* target = heapCards_[i + h].heap;
    if (!low || !target) continue;
    const Card* end = target->Top();
    for (GameHeap& gh : table_->GHS()) {
      // A card dug out of the target column would only return to its own column.
      if (&gh == target) continue;
      Card* x = FirstCandidate(gh, low->Number() + 1, low->Suit());
      if (!x) continue;
      // Onto an identical card the dug-out card would only repeat what lies there.
      if (end && end->Suit() == x->Suit() && end->Number() == x->Number()) continue;
      moveCards_.push_back(x);
      moveHeap_.push_back(target);
      moves_.push_back({x, target});
      break;
    }
  }
}

const std::vector<ActionMagic::Move>& MagicSearch::Search(TableModel& table) {
  SetMoveCards(table);
  FindMoveCardsAndMoveHeap();
  return moves_;
}
