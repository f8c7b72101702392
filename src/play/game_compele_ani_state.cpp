/*
 * Checks a column for a complete run and, if there is one, books it before animating it. Set
 * stores the column and the continuation, and entering the state uses them, so Set has to come
 * first. Score, record and step count change at entry; the callbacks then chain the flight, the
 * re-laying of the column and the choice between win and continuation. CheckColumns repeats this
 * column by column by passing itself on as the continuation.
 */
#include "play/game_compele_ani_state.h"

#include <memory>
#include <utility>

#include "core/card.h"
#include "core/complete_heap.h"
#include "core/counters.h"
#include "core/game_heap.h"
#include "engine/log.h"
#include "flow/delay_manager.h"
#include "flow/game.h"
#include "play/action_complete.h"
#include "play/scoring.h"

GameCompeleAniState::GameCompeleAniState(const PlayServices& services)
    : GamePlayStateBase(GameState::CompeleAni), services_(services) {}

void GameCompeleAniState::Set(GameHeap* column, std::function<void()> overCallBack) {
  gh = column;
  callBack = std::move(overCallBack);
}

void GameCompeleAniState::_OnEnter() {
  visit_.Next();
  // The continuation of this visit: a later Set (the next column of a stock deal) must not
  // change what this one calls.
  const std::function<void()> over = callBack;
  GameHeap* const column = gh;
  if (!game || !column || !column->CheakCanComplete()) {
    if (over) over();
    return;
  }
  // Read before the count is set to 0 below: both the bonus and the record are made from the steps
  // this run took.
  const int steps = game->steps();
  const CompletionBonus bonus = CompletionBonusFor(steps);
  std::unique_ptr<ActionComplete> action = ActionComplete::Perform(game->Table(), *column, steps);
  if (!action) {
    eng::LogError("completion refused: no free foundation slot for a complete run");
    if (over) over();
    return;
  }
  // Slot and turn-up are taken from the record before it is moved into the log.
  CompleteHeap* ch = game->Table().SlotAt(action->completeIndex());
  const bool filp = action->filp();
  game->SetScores(SaturatingAdd(game->Scores(), bonus.bonus + (filp ? kTurnUpScore : 0)));
  game->AddAction(std::move(action));
  game->set_steps(0);

  ch->MoveToHeap(true, visit_.Bind([this, ch, column, filp, effect = bonus.effectIndex, over] {
    ch->ParticlePlay(effect);
    column->ResetCardPos({}, true);
    if (filp) {
      column->FilpTopAni(true);
    } else {
      column->SetCanMoveColor();
    }
    DelayManager* delays = DelayManager::Instance();
    const auto finish = visit_.Bind([this, over] {
      // No free slot is left, so the last one has just been filled: the win replaces the
      // continuation.
      if (!game->GetCompleteHeap()) {
        if (GameStateMachine* machine = StateMachine()) machine->ChangeState(GameState::GameWin);
      } else if (over) {
        over();
      }
    });
    // Without a delay manager the end follows at once, with no pause for the column's cards.
    if (delays) {
      delays->DelayCallBack(Card::moveTime, finish);
    } else {
      finish();
    }
  }));
}

// Starting at 4, it checks columns 4 and 5; the call with 6 is out of range and ends the chain
// with the win or `done`.
void GameCompeleAniState::CheckColumns(int first, std::function<void()> done) {
  GameStateMachine* machine = StateMachine();
  if (!game || !machine) {
    if (done) done();
    return;
  }
  if (first < 0 || first >= TableModel::kColumnCount) {
    // Every slot full with no run completed here: a game saved while its last run flew to its
    // slot, now restored. It is won.
    if (!game->GetCompleteHeap()) {
      machine->ChangeState(GameState::GameWin);
    } else if (done) {
      done();
    }
    return;
  }
  // A column without a complete run calls this continuation straight from _OnEnter, so the next
  // column is set while the previous entry is still running.
  Set(&game->GHS()[first], [this, first, done] { CheckColumns(first + 1, done); });
  machine->ChangeState(GameState::CompeleAni);
}

void EnterCompeleAni(GamePlayStateBase& from, GameHeap& gh) {
  GameStateMachine* machine = from.StateMachine();
  if (!machine) return;
  auto* state = machine->GetState<GameCompeleAniState>(GameState::CompeleAni);
  if (!state) return;
  // `from` is held by reference, so it must still exist when the completion ends.
  state->Set(&gh, [&from] { from.ToPlayState(); });
  machine->ChangeState(GameState::CompeleAni);
}

void EnterColumnChecks(GamePlayStateBase& from, int first) {
  GameStateMachine* machine = from.StateMachine();
  auto* state = machine ? machine->GetState<GameCompeleAniState>(GameState::CompeleAni) : nullptr;
  // With no completion state to run the checks, play simply resumes.
  if (!state) {
    from.ToPlayState();
    return;
  }
  state->CheckColumns(first, [&from] { from.ToPlayState(); });
}
