/*
 * Replays the record undo took back last, with the completed runs recorded right after it, on the
 * table model first and then on screen. RedoOne changes the model and the counters, Animate moves
 * the cards to match, and Finish picks the next state once the time Animate returned has passed.
 * The visit guard ties that delayed step to the visit that started it.
 */
#include "play/game_redo_state.h"

#include <memory>

#include "core/card.h"
#include "core/complete_heap.h"
#include "core/counters.h"
#include "engine/log.h"
#include "flow/delay_manager.h"
#include "flow/game.h"
#include "play/action.h"
#include "play/action_complete.h"
#include "play/action_play.h"
#include "play/scoring.h"

GameRedoState::GameRedoState() : GamePlayStateBase(GameState::Redo) {}

void GameRedoState::_OnEnter() {
  visit_.Next();
  completed_ = false;
  if (!game || !RedoOne()) {
    ToPlayState();
    return;
  }
  // Undo takes a completed run back before the move that made it, so redo meets the move first and
  // its run next; both are replayed before a single animation.
  while (game->NextRedoType() == ActionType::Complete && RedoOne()) {
  }
  const float time = Animate();
  const auto finish = visit_.Bind([this] { Finish(); });
  if (DelayManager* delays = DelayManager::Instance()) {
    delays->DelayCallBack(time, finish);
  } else {
    finish();
  }
}

bool GameRedoState::RedoOne() {
  std::unique_ptr<IAction> action = game->TakeRedo();
  if (!action) return false;
  TableModel& table = game->Table();
  ClearShownGroup(table);
  // A record that does not fit ends redo altogether, since the ones after it build on the table it
  // would have left.
  if (!action->Redo(table)) {
    eng::LogError("redo: the record \"" + action->ToData() + "\" does not fit the table; nothing is left to redo");
    game->ClearRedo();
    return false;
  }
  switch (action->Type()) {
    case ActionType::Play:
      if (static_cast<const ActionPlay&>(*action).filp()) game->SetScores(SaturatingAdd(game->Scores(), kTurnUpScore));
      [[fallthrough]];
    case ActionType::Standby:
      game->set_steps(Incremented(game->steps()));
      game->SetMoves(Incremented(game->Moves()));
      break;
    case ActionType::Complete: {
      const auto& complete = static_cast<const ActionComplete&>(*action);
      // The bonus follows the step kept in the record, not the game's running count.
      const int gain = CompletionBonusFor(complete.step()).bonus + (complete.filp() ? kTurnUpScore : 0);
      game->SetScores(SaturatingAdd(game->Scores(), gain));
      game->set_steps(0);
      completed_ = true;
      break;
    }
    case ActionType::Magic: break;
  }
  game->AddAction(std::move(action), true);
  return true;
}

float GameRedoState::Animate() {
  TableModel& table = game->Table();
  for (GameHeap& gh : table.GHS()) {
    gh.SetCardColor();
    gh.SetCardFilp(false);
    gh.ResetCardPos({}, true);
  }
  for (CompleteHeap& ch : table.CHS())
    if (!ch.IsNull()) ch.MoveToHeap(true, {});
  const float slots = completed_ ? CompleteHeap::kRunLength * CompleteHeap::kFlyInterval + Card::moveTime : 0;
  return Card::moveTime + slots + 0.05f;
}

void GameRedoState::Finish() {
  for (GameHeap& gh : game->Table().GHS()) gh.SetUnMoveColor();
  // With no foundation slot left to take a run, the game is won.
  if (!game->GetCompleteHeap()) {
    if (GameStateMachine* machine = StateMachine()) {
      machine->ChangeState(GameState::GameWin);
      return;
    }
  }
  ToPlayState();
}
