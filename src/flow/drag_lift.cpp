/*
 * Dresses a run while it is dragged: the held card's node is enlarged, a shadow is stretched
 * behind the whole run, and the column that would accept it is outlined. Begin sets the scale and
 * then does what Follow does on each later move, which is to work out both marks afresh from where
 * the cards are now. The marks are built on first use, found again by name, and End hides them
 * instead of destroying them.
 */
#include "flow/drag_lift.h"

#include <algorithm>
#include <vector>

#include "core/card.h"
#include "core/game_heap.h"
#include "engine/image.h"
#include "flow/game.h"
#include "play/game_card_push_round_state.h"

namespace {

// The pictures' shapes within their cells: the shadow's card fills 0.75 x 0.8125 of its cell, the
// outline's 120 x 168 of 136 x 184.
constexpr eng::Vec2 kShadowShare{0.75f, 0.8125f};
constexpr eng::Vec2 kGlowShare{120.0f / 136.0f, 168.0f / 184.0f};
// The shadow lies a little below and to the right of the run, as under a light from above left.
constexpr eng::Vec2 kShadowOffset{0.05f, -0.05f};

eng::Vec2 Flat(eng::Vec3 v) { return {v.x, v.y}; }

}  // namespace

eng::Node* DragLift::Layer() {
  if (eng::Node* layer = layer_.Get()) return layer;
  eng::Node* front = game_.GameFront();
  eng::Node* table = front ? front->parent() : nullptr;
  if (!table) return nullptr;
  eng::Node* layer = table->AddChild("DragLift");
  // AddChild puts the layer after the front layer; taking the front's index moves it just beneath,
  // so the dragged cards draw over the marks.
  layer->SetSiblingIndex(front->SiblingIndex());
  layer_ = layer;
  return layer;
}

eng::Node* DragLift::Mark(const char* name, const char* sprite) {
  eng::Node* layer = Layer();
  if (!layer) return nullptr;
  if (eng::Node* mark = layer->Find(name)) return mark;
  eng::Node* mark = layer->AddChild(name);
  auto* image = mark->AddComponent<eng::Image>();
  image->set_raycast_target(false);
  image->set_sprite(game_.Sprites().UISprite(sprite));
  mark->SetActive(false);
  return mark;
}

void DragLift::Begin(Card& held) {
  if (eng::Node* node = held.node()) node->set_local_scale({kLiftScale, kLiftScale, 1});
  Follow(held);
}

void DragLift::Follow(Card& held) {
  PlaceShadow(held);
  PlaceTarget(held);
}

void DragLift::End(Card& held) {
  if (eng::Node* node = held.node()) node->set_local_scale({1, 1, 1});
  target_ = nullptr;
  if (eng::Node* layer = layer_.Get())
    for (const char* name : {"Shadow", "Target"})
      if (eng::Node* mark = layer->Find(name)) mark->SetActive(false);
}

// One picture covers the whole run, from the held card to the last one. With a lifted card of 75 x
// 130 and the last card 195 lower, the span is 75 x 325, and dividing by the shares gives a node
// of 100 x 400.
void DragLift::PlaceShadow(Card& held) {
  eng::Node* shadow = Mark("Shadow", "card_shadow");
  const eng::Node* node = held.node();
  if (!shadow || !node || !shadow->parent()) return;
  const std::vector<Card*> run = held.ToCards();
  const eng::Node* last = run.back()->node();
  const eng::Vec2 card = game_.CardSize() * kLiftScale;
  const eng::Vec2 top = Flat(node->WorldPosition());
  const eng::Vec2 bottom = last ? Flat(last->WorldPosition()) : top;
  const eng::Vec2 span{card.x, card.y + std::abs(top.y - bottom.y)};
  const eng::Vec2 centre = (top + bottom) * 0.5f + eng::Vec2{kShadowOffset.x * card.x, kShadowOffset.y * card.y};
  shadow->set_size({span.x / kShadowShare.x, span.y / kShadowShare.y});
  const eng::Vec2 local = shadow->parent()->WorldToLocal(centre);
  shadow->set_local_position({local.x, local.y, 0});
  shadow->SetActive(true);
}

void DragLift::PlaceTarget(Card& held) {
  eng::Node* glow = Mark("Target", "drop_glow");
  // Cleared before the search, so a column marked by an earlier move does not linger when none
  // accepts the run now.
  target_ = nullptr;
  for (GameHeap* gh : DropColumns(game_.GHS(), held, game_.CardSize()))
    if (gh->CanPush(held)) {
      target_ = gh;
      break;
    }
  // The target is already decided here, so target() answers correctly even when no outline can be
  // made.
  if (!glow) return;
  glow->SetActive(target_ != nullptr);
  if (!target_) return;
  const eng::Vec3 at = target_->Pos(target_->Top());
  const eng::Vec2 card = game_.CardSize();
  glow->set_size({card.x / kGlowShare.x, card.y / kGlowShare.y});
  glow->set_local_position({at.x, at.y, 0});
}
