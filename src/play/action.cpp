/*
 * Holds what the records' undo shares: reaching the running game's table, and closing a shown
 * group.
 */
#include "play/action.h"

#include "core/table_model.h"
#include "engine/log.h"
#include "flow/game.h"

void IAction::Undo(std::function<void()> callback) {
  if (Game* game = Game::Instance()) {
    Undo(*game, std::move(callback));
    return;
  }
  eng::LogError("undo: no table to undo on");
  // Runs even without a game, so a caller waiting for it can continue.
  if (callback) callback();
}

GameHeap* ClearShownGroup(TableModel& table) {
  GameHeap* shown = table.GetUnMoveShow();
  if (!shown) return nullptr;
  shown->SetUnMoveShow(nullptr);
  shown->SetCardColor();
  return shown;
}
