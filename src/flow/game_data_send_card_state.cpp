/*
 * Brings a restored game back onto the table. Entry restores the counters and snaps the stock and
 * the slots into place; two delayed calls then lay out the columns and check them for complete
 * runs. Both calls are bound to the visit guard, which is moved on when the state is left, and
 * both run at once, in the same order, when there is no delay manager.
 */
#include "flow/game_data_send_card_state.h"

#include "core/card.h"
#include "data/data_manager.h"
#include "flow/delay_manager.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "play/game_compele_ani_state.h"

void SnapPilesAndSlots(Game& game) {
  for (StandbyHeap& sh : game.SHS())
    if (!sh.IsNull()) sh.MoveToHeap(false, nullptr);
  for (CompleteHeap& ch : game.CHS()) {
    ch.SetCardFilp(false);
    ch.MoveToHeap(false, nullptr);
  }
}

GameDataSendCardState::GameDataSendCardState(GameController& controller)
    : GamePlayStateBase(GameState::DataSendCardState), controller_(controller) {}

void GameDataSendCardState::_OnEnter() {
  if (!game) return;
  game->SetPlaying(true);
  RestoreCounters();
  GameBottomBar& bar = controller_.Bar();
  bar.HintButtonDisable(false);
  // A restored game whose log is empty has nothing to undo, whatever its move count.
  bar.UndoButtonDisable(game->Actions().empty());
  SnapPilesAndSlots(*game);

  auto lay = visit_.Bind([this] { LayColumns(); });
  auto play = visit_.Bind([this] { EnterColumnChecks(*this); });
  DelayManager* delays = DelayManager::Instance();
  if (!delays) {
    lay();
    play();
    return;
  }
  const DelayDependence owner{eng::Handle<eng::Trackable>(&controller_)};
  delays->DelayCallBack(kLayDelay, std::move(lay), owner);
  // The check waits one card move longer than the laying, so the cards have time to land: with a
  // move time of 0.3 s it runs 0.4 s after entry.
  delays->DelayCallBack(Card::moveTime + kLayDelay, std::move(play), owner);
}

void GameDataSendCardState::RestoreCounters() {
  const SavedGame saved = controller_.Data().LoadSavedGame();
  game->SetMoves(saved.moves);
  game->SetTimesSet(saved.time);
  game->SetScores(saved.score);
  game->set_steps(saved.steps);
  game->set_undoCount(saved.undoCount);
  game->set_hintCount(saved.hintCount);
}

void GameDataSendCardState::LayColumns() {
  for (GameHeap& gh : game->GHS()) {
    gh.SetUnMoveColor();
    gh.ResetCardPos(nullptr, true);
    gh.SetCardFilp(false);
  }
}
