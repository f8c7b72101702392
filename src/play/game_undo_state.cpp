#include "play/game_undo_state.h"

#include <memory>

#include "data/data_manager.h"
#include "flow/game.h"
#include "play/action.h"

GameUndoState::GameUndoState() : GamePlayStateBase(GameState::Undo) {}

void GameUndoState::_OnEnter() {
  visit_.Next();
  DataManager::Instance().SetIsUndo(true);
  std::unique_ptr<IAction> action = game ? game->GetLastAction() : nullptr;
  if (!action) {
    ToPlayState();
    return;
  }
  // Redo may take it back, except a wand use: its wand comes back with the undo and redo would
  // use it a second time for nothing.
  if (action->Type() == ActionType::Magic) {
    game->ClearRedo();
  } else {
    game->KeepForRedo(action->ToData());
  }
  const bool again = action->Type() == ActionType::Complete;
  // The record lives until its animation has called back (a completed run calls back at once).
  const std::shared_ptr<IAction> record(std::move(action));
  record->Undo(visit_.Bind([this, again, record] {
    if (!again) {
      ToPlayState();
    } else if (GameStateMachine* machine = StateMachine()) {
      machine->ChangeState(GameState::Undo);
    }
  }));
}
