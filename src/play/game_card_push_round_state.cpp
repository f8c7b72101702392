#include "play/game_card_push_round_state.h"

#include <cmath>
#include <utility>

#include "core/card.h"
#include "core/game_heap.h"
#include "engine/node.h"
#include "flow/game.h"
#include "play/card_move.h"
#include "play/game_compele_ani_state.h"

namespace {

bool Near(eng::Vec3 p, eng::Vec3 t, float a, eng::Vec2 cardSize) {
  return std::abs(p.x - t.x) < cardSize.x && std::abs(p.y - t.y) < a + cardSize.y;
}

// How far the held card and a card at `t` lie apart sideways: the smaller, the more of the held
// card lies over that column.
float SideOffset(eng::Vec3 p, eng::Vec3 t) { return std::abs(p.x - t.x); }

// Half the vertical extent of the run hanging under `card`: the last card it carries lies that
// far below it, twice over.
float HalfRunHeight(Card& card) {
  const std::vector<Card*> run = card.ToCards();
  const eng::Node* first = card.node();
  const eng::Node* last = run.back()->node();
  if (!first || !last || last == first || last->parent() != first) return 0;
  return std::abs(0.5f * last->local_position().y);
}

}  // namespace

std::vector<int> DropCandidates(std::span<const eng::Vec3> targets, int own, eng::Vec3 p, float a,
                                eng::Vec2 cardSize) {
  std::vector<int> found;
  const int count = static_cast<int>(targets.size());
  for (int i = 0; i < count; ++i) {
    if (i == own || std::abs(p.x - targets[i].x) >= cardSize.x) continue;
    if (Near(p, targets[i], a, cardSize)) found.push_back(i);
    const int right = i + 1;
    if (right < count && right != own && Near(p, targets[right], a, cardSize)) found.push_back(right);
    break;
  }
  // The column the held card lies over more comes first. Distance to each column's last card
  // would favour the column with more cards, whatever the player held the run over.
  if (found.size() == 2 && SideOffset(p, targets[found[0]]) > SideOffset(p, targets[found[1]]))
    std::swap(found[0], found[1]);
  return found;
}

GameCardPushRoundState::GameCardPushRoundState(const PlayServices& services)
    : GameCardHandleState(GameState::PushRound), services_(services) {
  if (game) ghs = game->GHS();
  tempHeap.reserve(2);
}

std::vector<GameHeap*> DropColumns(std::span<GameHeap> columns, Card& card, eng::Vec2 cardSize) {
  std::vector<GameHeap*> found;
  const eng::Node* node = card.node();
  if (!node) return found;
  const float a = HalfRunHeight(card);
  const eng::Vec3 p = node->local_position() - eng::Vec3{0, a, 0};
  std::vector<eng::Vec3> targets;
  targets.reserve(columns.size());
  int own = -1;
  for (size_t i = 0; i < columns.size(); ++i) {
    targets.push_back(columns[i].Pos(columns[i].Top()));
    if (&columns[i] == card.gh()) own = static_cast<int>(i);
  }
  for (int i : DropCandidates(targets, own, p, a, cardSize)) found.push_back(&columns[i]);
  return found;
}

const std::vector<GameHeap*>& GameCardPushRoundState::RoundGameHeap(Card& card) {
  tempHeap = DropColumns(ghs, card, cardSize);
  return tempHeap;
}

GameHeap* GameCardPushRoundState::FindCanPushHeap(Card& card) {
  for (GameHeap* gh : RoundGameHeap(card))
    if (gh->CanPush(card)) return gh;
  return nullptr;
}

void GameCardPushRoundState::_OnEnter() {
  visit_.Next();
  if (!game || !card || !card->gh()) {
    ToPlayState();
    return;
  }
  GameHeap* shown = game->GetUnMoveShow();
  cardSize = game->CardSize();
  GameHeap* toH = FindCanPushHeap(*card);
  if (toH && PlayCardMove(*game, *card, *toH, shown, services_.sounds(),
                          visit_.Bind([this, toH] { EnterCompeleAni(*this, *toH); })))
    return;
  ReturnCard(shown);
}

void GameCardPushRoundState::ReturnCard(GameHeap* shown) {
  if (shown) CloseShownGroup(*shown, {});
  Card* c = card;
  c->MoveTo(c->gh()->Pos(c), Card::moveTime, visit_.Bind([this, c] {
    c->SetParentToGH();
    ToPlayState();
  }));
}
