/*
 * Deals one stock pile onto the columns and takes the deal back, with the pile's index as the
 * whole record. Perform reads the index of the next pile and deals through Redo, which checks it
 * against the table again. Undo changes the model first; steps, columns and the flight of the
 * cards follow once that has worked.
 */
#include "play/action_standby.h"

#include <fmt/format.h>

#include "core/counters.h"
#include "core/table_model.h"
#include "engine/log.h"
#include "flow/game.h"

std::unique_ptr<ActionStandby> ActionStandby::Perform(TableModel& table) {
  StandbyHeap* sh = table.GetStandbyHeap();
  if (!sh) return nullptr;
  auto action = std::make_unique<ActionStandby>(table.GetStandbyHeapIndex(sh));
  if (!action->Redo(table)) return nullptr;
  return action;
}

bool ActionStandby::Redo(TableModel& table) const {
  StandbyHeap* sh = table.StockAt(standbyIndex_);
  if (!sh || sh != table.GetStandbyHeap()) return false;
  sh->Pop(table.GHS());
  return true;
}

bool ActionStandby::UndoModel(TableModel& table) const {
  StandbyHeap* sh = table.StockAt(standbyIndex_);
  // A pile that still holds cards has not been dealt, so there is no deal to take back.
  if (!sh || !sh->IsNull()) return false;
  return sh->UndoPush(table.GHS());
}

void ActionStandby::Undo(Game& game, std::function<void()> callback) {
  TableModel& table = game.Table();
  if (!UndoModel(table)) {
    eng::LogError("undo: the stock deal \"" + ToData() + "\" does not fit the table");
    // Called on failure too, so that a caller waiting for the end of the undo can go on.
    if (callback) callback();
    return;
  }
  game.set_steps(SaturatingAdd(game.steps(), -1));
  ClearShownGroup(table);
  for (GameHeap& gh : table.GHS()) {
    gh.SetCanMoveColor();
    gh.ResetCardPos({}, true);
    gh.SetUnMoveColor();
  }
  table.StockAt(standbyIndex_)->MoveToHeap(true, std::move(callback));
}

std::string ActionStandby::ToData() const { return fmt::format("{}-{}", static_cast<int>(Type()), standbyIndex_); }
