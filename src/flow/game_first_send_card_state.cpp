/*
 * Puts the first deal on the table without animation: entry marks the game as playing, saves it,
 * snaps the cards into place and opens the tutorial panel. Each frame then advances the clock and
 * hands over to the waiting state once no panel is open.
 */
#include "flow/game_first_send_card_state.h"

#include "flow/game.h"
#include "flow/game_controller.h"
#include "flow/game_data_send_card_state.h"
#include "ui/ui_manager.h"

GameFirstSendCardState::GameFirstSendCardState(GameController& controller)
    : GamePlayStateBase(GameState::FirstSendCardState), controller_(controller) {}

void GameFirstSendCardState::_OnEnter() {
  if (!game) return;
  game->SetPlaying(true);
  // As after any new deal: the order, its empty log and fresh counters are stored together.
  controller_.SaveGame();
  SnapPilesAndSlots(*game);
  for (GameHeap& gh : game->GHS()) {
    gh.SetUnMoveColor();
    gh.ResetCardPos(nullptr, false);
    gh.SetCardFilp(false);
  }
  controller_.Bar().HintButtonDisable(false);
  if (UIManager* ui = controller_.UI()) {
    ui->GetPanel<UIPanelBase>(UIPanelType::settings);
    ui->Open(UIPanelType::noviceguide);
  }
}

void GameFirstSendCardState::_OnUpdate(float dt) {
  PlayStep(dt);
  const UIManager* ui = controller_.UI();
  // Without a UI manager nothing can hold the deal, so play begins at the first update.
  if (!ui || !ui->WhetherWindowDisplay()) ToPlayState();
}
