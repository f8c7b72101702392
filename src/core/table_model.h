#pragma once
// The cards and piles of one table: the deck, six columns, three stock piles and eight foundation
// slots, their lookups, and the laying out of a deal order. The live table (Game) holds one whose
// cards and piles are backed by scene nodes; a restore first replays a stored log on a scratch
// one, which has no nodes.
#include <array>

#include "core/card.h"
#include "core/complete_heap.h"
#include "core/deal_order.h"
#include "core/game_heap.h"
#include "core/standby_heap.h"

class TableModel {
 public:
  static constexpr int kCardCount = 48;
  static constexpr int kColumnCount = 6;
  static constexpr int kStockCount = 3;
  static constexpr int kSlotCount = 8;
  // Deal positions below this go to the columns, the rest to the stock piles.
  static constexpr int kColumnDealCount = 30;

  // Every card initialised with its id (Card::Init), every pile empty.
  TableModel();
  TableModel(const TableModel&) = delete;
  TableModel& operator=(const TableModel&) = delete;

  std::array<Card, kCardCount>& AllCards() { return cards_; }
  const std::array<Card, kCardCount>& AllCards() const { return cards_; }
  std::array<GameHeap, kColumnCount>& GHS() { return ghs_; }
  const std::array<GameHeap, kColumnCount>& GHS() const { return ghs_; }
  std::array<StandbyHeap, kStockCount>& SHS() { return shs_; }
  const std::array<StandbyHeap, kStockCount>& SHS() const { return shs_; }
  std::array<CompleteHeap, kSlotCount>& CHS() { return chs_; }
  const std::array<CompleteHeap, kSlotCount>& CHS() const { return chs_; }

  // The first slot that does not hold a full run; none when all eight are full (the win).
  CompleteHeap* GetCompleteHeap();
  // The undealt stock pile with the highest index; none when all are dealt.
  StandbyHeap* GetStandbyHeap();
  // Indices in the pile arrays, or -1 for a pile of another table (or none).
  int GetGameHeapIndex(const GameHeap* gh) const;
  int GetStandbyHeapIndex(const StandbyHeap* sh) const;
  int GetCompleteIndex(const CompleteHeap* ch) const;
  // The first column with an open shown group, or none.
  GameHeap* GetUnMoveShow();
  // The column at `index`, or none outside 0-5; likewise for piles and slots.
  GameHeap* ColumnAt(int index);
  StandbyHeap* StockAt(int index);
  CompleteHeap* SlotAt(int index);

  // Empties every pile; every card leaves its column and stock pile and lies face down.
  void Clear();
  // Card::Set(difficulty) on every card.
  void SetCardsSuit(int difficulty);
  // Every card takes the suit of the same card of `other`.
  void CopySuits(const TableModel& other);
  // Lays `order` out on empty piles: five face-down passes over the columns, the top card of each
  // column turned up, then the stock piles 0, 1, 2.
  void SetCardsToHeapForInit(const DealOrder& order);

 private:
  std::array<Card, kCardCount> cards_;
  std::array<GameHeap, kColumnCount> ghs_;
  std::array<StandbyHeap, kStockCount> shs_;
  std::array<CompleteHeap, kSlotCount> chs_;
};
