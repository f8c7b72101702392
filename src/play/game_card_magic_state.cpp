/*
 * Runs one use of the wand from entry to return. The search picks the moves and
 * ActionMagic::Perform makes them in the model; counters, log and animation follow once that has
 * succeeded. An entry that moves nothing returns to the waiting state at once, a successful one by
 * a timer.
 */
#include "play/game_card_magic_state.h"

#include "core/call_after.h"
#include "core/card.h"
#include "core/counters.h"
#include "data/data_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "play/action.h"
#include "flow/game.h"
#include "flow/game_controller.h"

GameCardMagicState::GameCardMagicState(const PlayServices& services)
    : GamePlayStateBase(GameState::Magic), services_(services) {}

void GameCardMagicState::_OnEnter() {
  visit_.Next();
  if (!game) {
    ToPlayState();
    return;
  }
  // No wand, no use: a count that would go below 0 would hand out a free wand.
  if (const GameController* controller = GameController::Instance(); controller && controller->MagicCount() <= 0) {
    eng::LogError("magic wand: no wand left; nothing is used");
    ToPlayState();
    return;
  }
  TableModel& table = game->Table();
  const std::vector<ActionMagic::Move> moves = search_.Search(table);
  std::unique_ptr<ActionMagic> action = moves.empty() ? nullptr : ActionMagic::Perform(table, moves);
  if (!action) {
    if (!moves.empty()) eng::LogError("magic wand: the chosen cards could not be dug out; nothing was spent");
    ToPlayState();
    // Asked for after the return to the waiting state, since GameHints::Hint does nothing while
    // the game is not playable.
    services_.hints().Hint();
    return;
  }
  // The model has changed by now, so from here on the use counts.
  SpendMagic();
  game->SetMoves(Incremented(game->Moves()));
  std::vector<Card*> moved;
  for (const ActionMagic::Move& move : moves) {
    move.card->SetColorGray(false);
    move.card->FilpAni(false);
    moved.push_back(move.card);
  }
  game->AddAction(std::move(action));
  ClearShownGroup(table);
  AnimateColumns(moved);
  // The wait outlasts the move time of a card by 0.1 s.
  CallAfter(Card::moveTime + 0.1f, visit_.Bind([this] { ToPlayState(); }),
            {eng::Handle<eng::Trackable>(&table.GHS()[0])});
}

void GameCardMagicState::SpendMagic() {
  // Without a controller no wand count changes, but the use is still counted below.
  if (GameController* controller = GameController::Instance()) controller->SetMagicCount(controller->MagicCount() - 1);
  DataManager& data = DataManager::Instance();
  data.SetUsedMagicCount(Incremented(data.UsedMagicCount()));
}

void GameCardMagicState::AnimateColumns(const std::vector<Card*>& moved) {
  for (GameHeap& gh : game->GHS()) {
    gh.SetUnMoveColor();
    gh.ResetCardPos({}, true);
  }
  // Has to follow the loop above, whose SetUnMoveColor can grey cards again. As last siblings the
  // moved cards are drawn over the others under the same parent.
  for (Card* c : moved) {
    c->SetColorGray(false);
    if (eng::Node* node = c->node()) node->SetAsLastSibling();
  }
}
