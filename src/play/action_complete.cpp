#include "play/action_complete.h"

#include <fmt/format.h>

#include "core/table_model.h"

std::unique_ptr<ActionComplete> ActionComplete::Perform(TableModel& table, GameHeap& gh, int step) {
  const CompleteHeap* ch = table.GetCompleteHeap();
  const int column = table.GetGameHeapIndex(&gh);
  if (!ch || column < 0 || !gh.CheakCanComplete()) return nullptr;
  const bool filp = gh.WouldTurnUp(*gh.CanMove().front());
  auto action = std::make_unique<ActionComplete>(table.GetCompleteIndex(ch), column, filp, step);
  if (!action->Redo(table)) return nullptr;
  return action;
}

bool ActionComplete::Redo(TableModel& table) const {
  CompleteHeap* ch = table.SlotAt(completeIndex_);
  GameHeap* gh = table.ColumnAt(ghIndex_);
  if (!ch || !gh || step_ < 0 || ch != table.GetCompleteHeap() || !ch->List().empty()) return false;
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
  if (filp_ && !gh->FilpTop(false)) return false;
  ch->Pop(*gh);
  return true;
}

std::string ActionComplete::ToData() const {
  return fmt::format("{}-{} {} {} {}", static_cast<int>(Type()), completeIndex_, ghIndex_, filp_ ? 1 : 0, step_);
}
