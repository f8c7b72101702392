/*
 * Deals one stock pile: entering the state performs the deal on the table, counts it as a step and
 * a move, and records it for undo. The moved cards' callback then turns the column tops, and the
 * column checks follow after the flip time. Both callbacks are bound to the current visit, which
 * ends on exit.
 */
#include "flow/game_send_standby_state.h"

#include "core/card.h"
#include "core/counters.h"
#include "engine/log.h"
#include "flow/delay_manager.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "play/action_standby.h"
#include "play/game_compele_ani_state.h"

GameSendStandbyState::GameSendStandbyState(GameController& controller)
    : GamePlayStateBase(GameState::SendStandby), controller_(controller) {}

void GameSendStandbyState::_OnEnter() {
  if (!game) return;
  std::unique_ptr<ActionStandby> deal = ActionStandby::Perform(game->Table());
  if (!deal) {
    eng::LogError("stock deal: every stock pile is dealt already");
    ToPlayState();
    return;
  }
  // Looked up before AddAction takes `deal`, which is null once moved from.
  StandbyHeap& sh = game->SHS()[deal->standbyIndex()];
  game->set_steps(Incremented(game->steps()));
  game->SetMoves(Incremented(game->Moves()));
  game->AddAction(std::move(deal));
  for (GameHeap& gh : game->GHS()) gh.SetUnMoveColor();
  sh.MoveToGameHeap(visit_.Bind([this] { FlipTops(); }));
}

void GameSendStandbyState::FlipTops() {
  for (GameHeap& gh : game->GHS()) gh.FilpTopAni(true);
  auto check = visit_.Bind([this] { CheakGameHeap(0); });
  DelayManager* delays = DelayManager::Instance();
  if (!delays) {
    check();
    return;
  }
  delays->DelayCallBack(Card::flipTime, std::move(check), {eng::Handle<eng::Trackable>(&controller_)});
}

void GameSendStandbyState::CheakGameHeap(int index) { EnterColumnChecks(*this, index); }
