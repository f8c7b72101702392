/*
 * Moves a complete run from a column to a foundation slot and back. Perform builds the record from
 * the table and applies it through Redo, so live play and replay share the same checks and
 * changes. Undo wraps UndoModel with the counter changes.
 */
#include "play/action_complete.h"

#include <fmt/format.h>

#include "core/counters.h"
#include "core/table_model.h"
#include "engine/log.h"
#include "flow/game.h"
#include "play/scoring.h"

std::unique_ptr<ActionComplete> ActionComplete::Perform(TableModel& table, GameHeap& gh, int step) {
  const CompleteHeap* ch = table.GetCompleteHeap();
  const int column = table.GetGameHeapIndex(&gh);
  if (!ch || column < 0 || !gh.CheakCanComplete()) return nullptr;
  // Must be asked while the run still lies on the column, since lifting it is what exposes the
  // card.
  const bool filp = gh.WouldTurnUp(*gh.CanMove().front());
  auto action = std::make_unique<ActionComplete>(table.GetCompleteIndex(ch), column, filp, step);
  if (!action->Redo(table)) return nullptr;
  return action;
}

bool ActionComplete::Redo(TableModel& table) const {
  CompleteHeap* ch = table.SlotAt(completeIndex_);
  GameHeap* gh = table.ColumnAt(ghIndex_);
  if (!ch || !gh || step_ < 0 || ch != table.GetCompleteHeap() || !ch->List().empty()) return false;
  // A turn-up flag that disagrees with the column shows that the record was made in another table
  // state.
  if (!gh->CheakCanComplete() || gh->WouldTurnUp(*gh->CanMove().front()) != filp_) return false;
  const std::vector<Card*> run = gh->CanMove();
  ch->Push(run);
  gh->RemoveByComplete();
  return true;
}

bool ActionComplete::UndoModel(TableModel& table) const {
  CompleteHeap* ch = table.SlotAt(completeIndex_);
  GameHeap* gh = table.ColumnAt(ghIndex_);
  if (!ch || !gh || ch->IsNull()) return false;
  // The exposed card is turned down while it is still on top, before Pop lays the run over it.
  if (filp_ && !gh->FilpTop(false)) return false;
  ch->Pop(*gh);
  return true;
}

void ActionComplete::Undo(Game& game, std::function<void()> callback) {
  TableModel& table = game.Table();
  GameHeap* gh = table.ColumnAt(ghIndex_);
  // Picked before UndoModel, after which the run covers this card.
  Card* turned = filp_ && gh ? gh->Top() : nullptr;
  if (!UndoModel(table)) {
    eng::LogError("undo: the completed run \"" + ToData() + "\" does not fit the table");
    if (callback) callback();
    return;
  }
  game.set_steps(step_);
  game.SetScores(SaturatingAdd(game.Scores(), -CompletionBonusFor(step_).bonus));
  if (filp_) {
    game.SetScores(SaturatingAdd(game.Scores(), -kTurnUpScore));
    if (turned) turned->FilpAni(true);
  }
  if (callback) callback();
}

std::string ActionComplete::ToData() const {
  return fmt::format("{}-{} {} {} {}", static_cast<int>(Type()), completeIndex_, ghIndex_, filp_ ? 1 : 0, step_);
}
