/*
 * Turns pointer events on cards into commands, using state kept on the card between events.
 * Pointer-down records the touch point, a drag starts once the pointer has moved far enough from
 * it, and pointer-up chooses between a drop, a tap on a movable card and a tap on another column
 * card. The stock is served by the click event instead. The drag's look is handed to the lift,
 * which begins, follows and ends with the drag.
 */
#include "flow/card_input.h"

#include <cmath>

#include "core/card.h"
#include "core/game_heap.h"
#include "engine/node.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "ui/ui_manager.h"

namespace {

// A drag starts once the pointer is farther than this share of the card's width from where it
// went down.
constexpr float kDragShare = 0.2f;

float Length(eng::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

void SetGraphicRaycaster(const Card* c) {
  if (UIManager* ui = UIManager::Instance()) ui->SetGraphicRaycaster(c);
}

void Translate(eng::Node& node, eng::Vec2 by) {
  node.set_local_position(node.local_position() + eng::Vec3{by.x, by.y, 0});
}

// The shown group closes and the column takes its colours back and its cards their places.
void CloseShownGroup(GameHeap& gh) {
  gh.SetUnMoveShow(nullptr);
  gh.SetCardColor();
  gh.ResetCardPos({}, true);
}

}  // namespace

// The controller is looked up on each call here and in the commands below, so one that appears or
// changes later is still reached.
void ControllerCardCommands::PushRound(Card& c) {
  if (GameController* controller = GameController::Instance()) controller->PushRound(c);
}

void ControllerCardCommands::PushAll(Card& c) {
  if (GameController* controller = GameController::Instance()) controller->PushAll(c);
}

void ControllerCardCommands::Shinrk(Card& c) {
  if (GameController* controller = GameController::Instance()) controller->Shinrk(c);
}

void ControllerCardCommands::SendStandby() {
  if (GameController* controller = GameController::Instance()) controller->SendStandby();
}

// commands_ and hints_ may refer to this object's own default members, which are declared before
// them; a copy would still refer to the old object's defaults.
CardInput::CardInput(Game& game, CardInputServices services)
    : game_(game),
      lift_(game),
      commands_(services.commands ? *services.commands : controllerCommands_),
      hints_(services.hints ? *services.hints : nullHints_),
      toggleBottomBar_(std::move(services.toggleBottomBar)) {}

CardInput::~CardInput() {
  for (const auto& handle : handlers_) {
    // The callbacks hold a raw pointer to this input, so they are emptied on each handler that its
    // handle still reaches.
    if (eng::PointerHandler* handler = handle.Get()) {
      handler->on_down = nullptr;
      handler->on_drag = nullptr;
      handler->on_up = nullptr;
      handler->on_click = nullptr;
    }
  }
}

void CardInput::Attach() {
  for (Card& card : game_.AllCards()) {
    eng::Node* node = card.node();
    if (!node) continue;
    auto* handler = node->GetComponent<eng::PointerHandler>();
    if (!handler) handler = node->AddComponent<eng::PointerHandler>();
    // The callbacks keep the card's address, so the cards must stay in place while attached. A
    // handler already on the node is reused and its four callbacks are overwritten.
    Card* c = &card;
    handler->on_down = [this, c](const eng::PointerEvent& e) { OnPointerDown(*c, e); };
    handler->on_drag = [this, c](const eng::PointerEvent& e) { OnDrag(*c, e); };
    handler->on_up = [this, c](const eng::PointerEvent& e) { OnPointerUp(*c, e); };
    handler->on_click = [this, c](const eng::PointerEvent& e) { OnClick(*c, e); };
    handlers_.emplace_back(handler);
  }
}

void CardInput::OnPointerDown(Card& card, const eng::PointerEvent& e) {
  if (!game_.CanPlay()) return;
  card.set_touch(true);
  card.set_touchPos({e.position.x, e.position.y, 0});
  hints_.StopHint();
}

void CardInput::OnDrag(Card& card, const eng::PointerEvent& e) {
  if (!game_.CanPlay() || !card.IsCanMove()) return;
  eng::Node* node = card.node();
  if (!node) return;
  if (card.isDrag()) {
    Translate(*node, e.delta);
    lift_.Follow(card);
    return;
  }
  const float threshold = node->size().x * kDragShare;
  const eng::Vec2 fromTouch{e.position.x - card.touchPos().x, e.position.y - card.touchPos().y};
  // Distance is taken from the touch point, not summed over deltas, so small back-and-forth
  // movement stays a tap. A card 100 wide has to be pulled more than 20.
  if (Length(fromTouch) <= threshold || card.gh()->IsUnMoveShow()) return;
  BeginDrag(card, fromTouch, threshold);
}

void CardInput::BeginDrag(Card& card, eng::Vec2 fromTouch, float threshold) {
  card.set_isDrag(true);
  card.SetParentToGF();
  SetGraphicRaycaster(&card);
  // The card follows the pointer from where it lay, without jumping by the threshold.
  const float length = Length(fromTouch);
  // Only the part beyond the threshold is applied: with threshold 20 and a pull of (30, 40),
  // length 50, the factor is 0.6 and the card moves (18, 24).
  Translate(*card.node(), fromTouch * ((length - threshold) / length));
  lift_.Begin(card);
}

void CardInput::OnPointerUp(Card& card, const eng::PointerEvent&) {
  // The lift ends whether or not play is still allowed. isDrag is read again by the branches
  // below, so it is cleared only at the end.
  if (card.isDrag()) lift_.End(card);
  if (game_.CanPlay()) {
    if (card.isDrag()) {
      Drop(card);
    } else if (card.IsCanMove()) {
      TapMovable(card);
    } else if (card.gh()) {
      TapColumnCard(card);
    }
  } else if (card.isDrag()) {
    // Play stopped under a live drag (a key command): the run goes back where its column says.
    SetGraphicRaycaster(nullptr);
    card.SetParentToGH();
    if (GameHeap* gh = card.gh()) gh->ResetCardPos({}, true);
  }
  card.set_isDrag(false);
  card.set_touch(false);
}

void CardInput::Drop(Card& card) {
  commands_.PushRound(card);
  SetGraphicRaycaster(nullptr);
}

void CardInput::TapMovable(Card& card) {
  GameHeap* gh = card.gh();
  // While the column's group is shown, a tap closes it and moves nothing; the next tap can move
  // the card.
  if (gh->IsUnMoveShow()) {
    gh->SetUnMoveShow(nullptr);
    commands_.Shinrk(card);
    gh->SetCardColor();
    return;
  }
  commands_.PushAll(card);
}

void CardInput::TapColumnCard(Card& card) {
  GameHeap* own = card.gh();
  GameHeap* shown = game_.GetUnMoveShow();
  // A group shown in another column is closed and re-laid first; one in the tapped card's own
  // column goes straight to SetUnMoveShow.
  if (shown && shown != own) CloseShownGroup(*shown);
  own->SetUnMoveShow(&card);
  commands_.Shinrk(card);
  own->SetCardColor();
}

void CardInput::OnClick(Card& card, const eng::PointerEvent&) {
  // CanPlay is not asked here, so the shown group closes even when the controller then refuses the
  // deal.
  if (!card.InStandby()) return;
  if (GameHeap* shown = game_.GetUnMoveShow()) shown->SetUnMoveShow(nullptr);
  commands_.SendStandby();
}

void CardInput::OnBackgroundDown() {
  // Calling an empty std::function throws, so a missing bottom bar is tested for. This and the
  // hint stop happen whether or not a group is shown.
  if (toggleBottomBar_) toggleBottomBar_();
  hints_.StopHint();
  GameHeap* shown = game_.GetUnMoveShow();
  if (!shown) return;
  if (Card* relay = shown->CloseUnMoveShow()) commands_.Shinrk(*relay);
}
