#include "play/action_standby.h"

#include <fmt/format.h>

#include "core/table_model.h"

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
  if (!sh || !sh->IsNull()) return false;
  return sh->UndoPush(table.GHS());
}

std::string ActionStandby::ToData() const { return fmt::format("{}-{}", static_cast<int>(Type()), standbyIndex_); }
