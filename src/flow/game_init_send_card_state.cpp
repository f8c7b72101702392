/*
 * Deals a new game card by card, driven by a small step machine in the frame update. Step 0 sends
 * one card per interval, column after column, until a column has no card at the current depth.
 * Step 1 waits one move time and turns the top cards, and the last step waits for that turn before
 * play begins.
 */
#include "flow/game_init_send_card_state.h"

#include <algorithm>

#include "core/card.h"
#include "engine/wake.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "layout/adaptive_controller.h"

namespace {

constexpr int kLayoutPriority = 100;

}  // namespace

// With a deal time of 1.6 s, a move time of 0.3 s and 30 cards, one leaves every 1.3 / 30 s, about
// 0.043 s. A deal time shorter than one move gives 0, which means a card each frame.
GameInitSendCardState::GameInitSendCardState(GameController& controller, float sendCardTime)
    : GamePlayStateBase(GameState::InitSendCardState),
      controller_(controller),
      interval_(std::max(0.0f, (sendCardTime - Card::moveTime) / TableModel::kColumnDealCount)) {
  if (AdaptiveController* layout = controller.Layout()) {
    const eng::Handle<GameController> owner(&controller);
    // The listener captures a plain `this` behind the controller's handle, so the state must live
    // as long as the controller.
    layout->AddLinser(
        [owner, this](int l, float s) {
          if (owner.Get()) OnLayChange(l, s);
        },
        kLayoutPriority);
  }
}

void GameInitSendCardState::_OnEnter() {
  if (!game) return;
  game->SetPlaying(true);
  // The new deal order goes to the store with its empty log and fresh counters in one
  // transaction: a kill during the deal restarts this game, never its order under the old log.
  controller_.SaveGame();
  for (StandbyHeap& sh : game->SHS()) sh.MoveToHeap(false, nullptr);
  playAudio = false;
  cardIndex = 0;
  step = 0;
  timer = 0;
  heapIndex = 0;
}

void GameInitSendCardState::_OnUpdate(float dt) {
  if (!game) return;
  const GameAdPolicy& ads = controller_.AD();
  if (ads.isShowItAD() || ads.IsItLocalADShow()) return;
  eng::WakeNow();  // the deal steps by its own timer between the cards' moves
  if (!playAudio) {
    playAudio = true;
    controller_.Audio().PlayDealSound();
  }
  timer += dt;
  switch (step) {
    case 0:
      if (timer >= interval_) {
        // The overshoot is dropped, so at most one card leaves per frame.
        timer = 0;
        DealNextCard();
      }
      break;
    case 1:
      if (timer >= Card::moveTime) {
        timer = 0;
        for (GameHeap& gh : game->GHS()) gh.FilpTopAni(true);
        step = 2;
      }
      break;
    default:
      if (timer >= Card::flipTime) BeginPlay();
      break;
  }
}

void GameInitSendCardState::DealNextCard() {
  GameHeap& gh = game->GHS()[heapIndex];
  Card* card = gh.Item(cardIndex);
  if (!card) {
    step = 1;
    return;
  }
  card->MoveTo(gh.Pos(card), Card::moveTime, [card] { card->SetParentToGH(); });
  if (++heapIndex == TableModel::kColumnCount) {
    heapIndex = 0;
    ++cardIndex;
  }
}

void GameInitSendCardState::OnLayChange(int, float) {
  // The listener stays registered after the deal, so a layout change in another state must not
  // start play.
  if (StateMachine() && StateMachine()->IsState(ID())) BeginPlay();
}

void GameInitSendCardState::BeginPlay() {
  controller_.Bar().HintButtonDisable(false);
  ToPlayState();
}
