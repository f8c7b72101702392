/*
 * Finds the piles of one table and lays a deal order out on them. Piles are told apart by their
 * address within the arrays, so a pile of a second table is not found here. SetCardsToHeapForInit
 * adds to whatever the piles already hold, so a used table must go through Clear first.
 */
#include "core/table_model.h"

namespace {

template <typename Pile, size_t N>
int IndexIn(const std::array<Pile, N>& piles, const Pile* pile) {
  for (size_t i = 0; i < N; ++i)
    if (&piles[i] == pile) return static_cast<int>(i);
  return -1;
}

template <typename Pile, size_t N>
Pile* At(std::array<Pile, N>& piles, int index) {
  return index >= 0 && index < static_cast<int>(N) ? &piles[index] : nullptr;
}

}  // namespace

TableModel::TableModel() {
  for (int id = 0; id < kCardCount; ++id) cards_[id].Init(id);
}

CompleteHeap* TableModel::GetCompleteHeap() {
  for (CompleteHeap& ch : chs_)
    if (ch.IsNull()) return &ch;
  return nullptr;
}

StandbyHeap* TableModel::GetStandbyHeap() {
  // The search runs downwards, so the piles are offered in the order 2, 1, 0, and the cards of
  // deal positions 42 to 47 come first.
  for (int i = kStockCount - 1; i >= 0; --i)
    if (!shs_[i].IsNull()) return &shs_[i];
  return nullptr;
}

int TableModel::GetGameHeapIndex(const GameHeap* gh) const { return IndexIn(ghs_, gh); }
int TableModel::GetStandbyHeapIndex(const StandbyHeap* sh) const { return IndexIn(shs_, sh); }
int TableModel::GetCompleteIndex(const CompleteHeap* ch) const { return IndexIn(chs_, ch); }

GameHeap* TableModel::GetUnMoveShow() {
  for (GameHeap& gh : ghs_)
    if (gh.IsUnMoveShow()) return &gh;
  return nullptr;
}

GameHeap* TableModel::ColumnAt(int index) { return At(ghs_, index); }
StandbyHeap* TableModel::StockAt(int index) { return At(shs_, index); }
CompleteHeap* TableModel::SlotAt(int index) { return At(chs_, index); }

void TableModel::Clear() {
  for (StandbyHeap& sh : shs_) sh.Clear();
  for (GameHeap& gh : ghs_) gh.Clear();
  for (CompleteHeap& ch : chs_) ch.Clear();
  for (Card& card : cards_) {
    card.set_gh(nullptr);
    card.set_sh(nullptr);
    card.SetFront(false);
  }
}

void TableModel::SetCardsSuit(int difficulty) {
  for (Card& card : cards_) card.Set(difficulty);
}

void TableModel::CopySuits(const TableModel& other) {
  for (int id = 0; id < kCardCount; ++id) cards_[id].CopySuit(other.cards_[id]);
}

void TableModel::SetCardsToHeapForInit(const DealOrder& order) {
  // Position 7 lands in column 1 as its second card; 30 positions over six columns make five cards
  // each.
  for (int n = 0; n < kColumnDealCount; ++n) ghs_[n % kColumnCount].PushByInit(cards_[order[n]]);
  for (GameHeap& gh : ghs_) gh.FilpTop(true);
  // Position 30 opens pile 0 and position 47 gives 17 / 6 = 2, so each pile gets six cards, one
  // per column.
  for (int n = kColumnDealCount; n < kCardCount; ++n)
    shs_[(n - kColumnDealCount) / kColumnCount].Push(cards_[order[n]]);
}
