/*
 * Finds the useful moves on the table and lists them from best to least. Each non-empty column is
 * tried as a target against every other column's movable run, and the finds are sorted into groups
 * that UpdateHints joins in order. Moves that finish a run from 5 down to 0 go straight into
 * hintActions_ and so come first; moves to an empty column come last. Cards and columns are held
 * by pointer, so the list must be rebuilt after the table changes.
 */
#include "play/hint_list.h"

#include "core/card.h"
#include "core/game_heap.h"
#include "core/table_model.h"

namespace {

constexpr int kHighRank = 5;

Card* RunHead(const GameHeap& gh) { return gh.CanMove().empty() ? nullptr : gh.CanMove().front(); }

// The run of `source` already lies on a card one rank above its head.
bool LiesOnNextRank(const GameHeap& source, const Card& head) {
  return !source.UnMove().empty() && head.IsNameberFrontIt(*source.UnMove().back());
}

// The table is read as const, but a hint stores its target column as mutable for whoever plays it.
GameHeap& Mutable(const GameHeap& gh) { return const_cast<GameHeap&>(gh); }

}  // namespace

void HintList::Clear() {
  hintActions_.clear();
  sameSuit_.clear();
  unSameSuit_.clear();
  resolution_.clear();
  nullHeap_.clear();
}

void HintList::UpdateHints(const TableModel& table) {
  Clear();
  for (const GameHeap& target : table.GHS()) {
    if (target.Count() == 0) {
      nullHeap_.push_back(&Mutable(target));
      continue;
    }
    AddHintsOnto(table, Mutable(target));
  }
  hintActions_.insert(hintActions_.end(), sameSuit_.begin(), sameSuit_.end());
  hintActions_.insert(hintActions_.end(), unSameSuit_.begin(), unSameSuit_.end());
  hintActions_.insert(hintActions_.end(), resolution_.begin(), resolution_.end());
  AddEmptyColumnHints(table);
}

// Handles two cases: the source's whole run fits under the target's last card, or only its lower
// part does and the target's run starts at 5.
void HintList::AddHintsOnto(const TableModel& table, GameHeap& target) {
  const Card* targetHead = RunHead(target);
  const Card* last = target.Top();
  if (!targetHead || !last) return;
  const int top = targetHead->Number();
  for (const GameHeap& source : table.GHS()) {
    if (&source == &target || source.Count() == 0) continue;
    Card* head = RunHead(source);
    const Card* end = source.Top();
    if (!head || !end) continue;
    if (last->Number() - head->Number() == 1) {
      const HintAction hint{head, &target};
      if (head->IsSameSuit(*last)) {
        (top == kHighRank && end->Number() == 0 ? hintActions_ : sameSuit_).push_back(hint);
      } else if (!LiesOnNextRank(source, *head)) {
        unSameSuit_.push_back(hint);
      }
    } else if (top == kHighRank && head->IsSameSuit(*last) && head->Number() != kHighRank) {
      if (head->Number() < last->Number() || end->Number() >= last->Number()) continue;
      // Picks the card one below the target's last. With the target ending at 3 and a source run
      // of 4, 3, 2, 1, the index is 4 + 1 - 3 = 2, the card 2. The checks above keep the index
      // between 1 and the last card of the run.
      const int index = source.CanMoveCount() + end->Number() - last->Number();
      const HintAction hint{source.CanMove()[index], &target};
      if (end->Number() == 0) {
        hintActions_.push_back(hint);
      } else if (FindCanComplete(table, *end)) {
        resolution_.push_back(hint);
      }
    }
  }
}

// A column that is one movable run is skipped, as moving it whole would only swap the empty
// column. All these hints share the first empty column.
void HintList::AddEmptyColumnHints(const TableModel& table) {
  if (nullHeap_.empty()) return;
  for (const GameHeap& gh : table.GHS())
    if (gh.Count() > 0 && gh.CanMoveCount() < gh.Count()) hintActions_.push_back({RunHead(gh), nullHeap_.front()});
}

// Tells whether same-suit runs in other columns can carry on from `card` down to 0. For a card 3,
// a run from 4 to 1 serves, and the search goes on from its 1. Each step needs a lower end than
// the last, so the recursion stops.
bool HintList::FindCanComplete(const TableModel& table, const Card& card) {
  for (const GameHeap& gh : table.GHS()) {
    if (gh.Count() == 0 || &gh == card.gh()) continue;
    const Card* head = RunHead(gh);
    const Card* end = gh.Top();
    if (!head || !end) continue;
    if (head->IsSameSuit(card) && head->Number() >= card.Number() - 1 && end->Number() < card.Number() &&
        (end->Number() == 0 || FindCanComplete(table, *end)))
      return true;
  }
  return false;
}
