/*
 * Moves a run between two columns, takes it back and writes the move as text. The record holds a
 * card count and column indices, and Redo and UndoModel look the cards up on the table again from
 * these. Perform fills in a record and carries it out through Redo, so a new move and a replayed
 * one pass the same checks. Undo runs UndoModel first and touches steps, score and animation after
 * that has succeeded.
 */
#include "play/action_play.h"

#include <fmt/format.h>

#include "core/counters.h"
#include "core/table_model.h"
#include "engine/log.h"
#include "flow/game.h"
#include "play/scoring.h"

namespace {

// The first card of the run `count` cards from the top of `from`, when those cards are all in
// its movable run.
Card* RunStart(const GameHeap& from, int count) {
  if (count < 1 || count > from.CanMoveCount()) return nullptr;
  // With 7 cards and a count of 3 this is Item(4), which has items 5 and 6 above it.
  return from.Item(from.Count() - count);
}

}  // namespace

std::unique_ptr<ActionPlay> ActionPlay::Perform(TableModel& table, Card& card, GameHeap& to) {
  GameHeap* from = card.gh();
  const int f = table.GetGameHeapIndex(from);
  const int t = table.GetGameHeapIndex(&to);
  if (f < 0 || t < 0 || f == t || !from->IsCanMove(card)) return nullptr;
  const int count = static_cast<int>(from->GetCards(card).size());
  // WouldTurnUp is asked before Redo lifts the run, while the card below is still covered.
  auto action = std::make_unique<ActionPlay>(count, f, t, from->WouldTurnUp(card));
  if (!action->Redo(table)) return nullptr;
  return action;
}

bool ActionPlay::Redo(TableModel& table) const {
  GameHeap* from = table.ColumnAt(fHeapId_);
  GameHeap* to = table.ColumnAt(tHeapId_);
  if (!from || !to || from == to) return false;
  Card* first = RunStart(*from, cardCount_);
  // If the table would now turn up a card where the record says none, or the reverse, the record
  // does not fit and nothing is moved.
  if (!first || !to->CanPush(*first) || from->WouldTurnUp(*first) != filp_) return false;
  const std::vector<Card*> cards = first->ToCards();
  from->Remove(*first);
  to->Push(cards);
  if (filp_) from->FilpTopAni(false);
  return true;
}

bool ActionPlay::UndoModel(TableModel& table) const {
  GameHeap* from = table.ColumnAt(fHeapId_);
  GameHeap* to = table.ColumnAt(tHeapId_);
  if (!from || !to || from == to) return false;
  Card* first = RunStart(*to, cardCount_);
  if (!first) return false;
  // Turned down before the run returns: after the Push the column's top would be the last card of
  // the run.
  if (filp_ && !from->FilpTop(false)) return false;
  const std::vector<Card*> cards = first->ToCards();
  from->Push(cards);
  to->Remove(*first);
  return true;
}

void ActionPlay::Undo(Game& game, std::function<void()> callback) {
  TableModel& table = game.Table();
  GameHeap* shown = ClearShownGroup(table);
  GameHeap* from = table.ColumnAt(fHeapId_);
  GameHeap* to = table.ColumnAt(tHeapId_);
  // Read before UndoModel lays the run over this card again.
  Card* turned = filp_ && from ? from->Top() : nullptr;
  if (!UndoModel(table)) {
    eng::LogError("undo: the move \"" + ToData() + "\" does not fit the table");
    if (callback) callback();
    return;
  }
  game.set_steps(SaturatingAdd(game.steps(), -1));
  if (filp_) {
    game.SetScores(SaturatingAdd(game.Scores(), -kTurnUpScore));
    if (turned) turned->FilpAni(true);
  }
  if (shown && shown != from && shown != to) shown->ResetCardPos({}, true);
  to->SetCanMoveColor();
  to->ResetCardPos({}, true);
  // Both columns are known to exist here, since UndoModel has succeeded. Greying waits until the
  // source's cards have arrived.
  from->ResetCardPos(
      [to, from, callback = std::move(callback)] {
        to->SetUnMoveColor();
        from->SetUnMoveColor();
        if (callback) callback();
      },
      true);
}

std::string ActionPlay::ToData() const {
  return fmt::format("{}-{} {} {} {}", static_cast<int>(Type()), cardCount_, fHeapId_, tHeapId_, filp_ ? 1 : 0);
}
