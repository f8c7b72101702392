/*
 * Lays the touched card's column out again and returns to play after the move time; without a card
 * in a column it only waits.
 */
#include "play/game_shinrk_state.h"

#include "core/card.h"
#include "core/game_heap.h"
#include "flow/delay_manager.h"

GameShinrkState::GameShinrkState() : GameCardHandleState(GameState::Shinrk) {}

void GameShinrkState::_OnEnter() {
  visit_.Next();
  if (card && card->gh()) card->gh()->ResetCardPos({}, true);
  const auto back = visit_.Bind([this] { ToPlayState(); });
  if (DelayManager* delays = DelayManager::Instance()) {
    delays->DelayCallBack(Card::moveTime, back);
  } else {
    back();
  }
}
