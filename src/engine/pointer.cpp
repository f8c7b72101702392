/*
 * Turns raw pointer positions into handler callbacks by searching the node tree for what lies
 * under the pointer. A press stores the hit node and its nearest handler, and later moves and the
 * release go to that stored pair, wherever the pointer is by then. Positions are clamped to the
 * root's rectangle before they are used. Callbacks run in the middle of these methods, so the
 * stored handler is fetched again after a callback before the next one.
 */
#include "engine/pointer.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/scroll_view.h"
#include "engine/text.h"

namespace eng {
namespace {

bool IsHitTarget(const Node& node) {
  if (const auto* image = node.GetComponent<Image>(); image && image->raycast_target()) return true;
  if (const auto* text = node.GetComponent<Text>(); text && text->raycast_target()) return true;
  return false;
}

bool ContainsPoint(const Node& node, Vec2 scenePos) {
  return node.LocalRect().Contains(node.WorldToLocal(scenePos));
}

// Depth-first, last child first: the first hit is the topmost drawn.
Node* HitRecursive(Node& node, Vec2 p) {
  if (!node.active_self() || node.destroyed()) return nullptr;
  if (const auto* g = node.GetComponent<CanvasGroup>(); g && !g->blocks_raycasts()) return nullptr;
  // A mask cuts off its whole subtree outside its rectangle. Without one, a child can be hit
  // beyond its parent's bounds, because the parent's own rectangle is tested only after the
  // children.
  if (node.GetComponent<RectMask>() && !ContainsPoint(node, p)) return nullptr;
  for (size_t i = node.ChildCount(); i-- > 0;)
    if (Node* hit = HitRecursive(*node.Child(i), p)) return hit;
  if (IsHitTarget(node) && ContainsPoint(node, p)) return &node;
  return nullptr;
}

// NaN needs its own branch because std::clamp would pass it through.
float Within(float v, float lo, float hi) { return std::isnan(v) ? (lo + hi) * 0.5f : std::clamp(v, lo, hi); }

}  // namespace

void Input::KeepOnScreen(Vec2& scenePos, Vec2& screenPos) const {
  const Rect r = root_->LocalRect();
  // An empty or NaN-sized root gives no range to clamp to, so both positions stay as they came.
  if (!(r.w > 0 && r.h > 0)) return;
  scenePos = {Within(scenePos.x, r.x, r.x + r.w), Within(scenePos.y, r.y, r.y + r.h)};
  screenPos = {Within(screenPos.x, 0, r.w), Within(screenPos.y, 0, r.h)};
}

// Applies the active and group rules of HitRecursive from the node upwards, but ignores RectMask.
bool Input::CatchesInput(const Node& node) {
  if (!node.ActiveInHierarchy() || !IsHitTarget(node)) return false;
  for (const Node* n = &node; n; n = n->parent())
    if (const auto* g = n->GetComponent<CanvasGroup>(); g && !g->blocks_raycasts()) return false;
  return true;
}

Node* Input::HitTest(Vec2 scenePos) const { return HitRecursive(*root_, scenePos); }

PointerHandler* Input::HandlerFor(Node* hit) const {
  for (Node* n = hit; n; n = n->parent())
    if (auto* h = n->GetComponent<PointerHandler>()) return h;
  return nullptr;
}

void Input::BeginFrame() {
  down_this_frame_ = false;
  up_this_frame_ = false;
  back_pressed_ = false;
}

void Input::PointerDown(Vec2 scenePos, Vec2 screenPos) {
  KeepOnScreen(scenePos, screenPos);
  // A second press first ends the one in progress, at its last position so that no extra move is
  // sent.
  if (pressed_) PointerUp(position_, screenPos);
  pressed_ = true;
  dragging_ = false;
  down_this_frame_ = true;
  ++press_count_;
  position_ = press_position_ = scenePos;
  Node* hit = HitTest(scenePos);
  pressed_node_ = hit;
  PointerHandler* handler = HandlerFor(hit);
  pressed_handler_ = handler;
  if (handler && handler->on_down)
    handler->on_down(PointerEvent{scenePos, {}, press_position_, screenPos, false, hit});
}

void Input::PointerMove(Vec2 scenePos, Vec2 screenPos) {
  KeepOnScreen(scenePos, screenPos);
  const Vec2 delta = scenePos - position_;
  position_ = scenePos;
  if (!pressed_) {
    if (on_hover) on_hover(scenePos);
    return;
  }
  PointerHandler* handler = pressed_handler_.Get();
  const Vec2 moved = scenePos - press_position_;
  const PointerEvent e{scenePos, delta, press_position_, screenPos, true, pressed_node_.Get()};
  // Distance is measured from the press, not the last move: an offset of (6, 8) gives 10 and
  // starts the drag. Coming back closer does not end it.
  if (!dragging_ && std::sqrt(moved.x * moved.x + moved.y * moved.y) >= kDragThreshold) {
    dragging_ = true;
    if (handler && handler->on_begin_drag) handler->on_begin_drag(e);
    handler = pressed_handler_.Get();
  }
  // Also called before the threshold is reached, with dragging false.
  if (handler && handler->on_drag) handler->on_drag(PointerEvent{scenePos, delta, press_position_, screenPos, dragging_, pressed_node_.Get()});
}

void Input::PointerUp(Vec2 scenePos, Vec2 screenPos) {
  if (!pressed_) return;
  KeepOnScreen(scenePos, screenPos);
  // Must run while pressed_ is still true, or the move would count as hover. It can start a drag,
  // which rules out the click.
  if (scenePos.x != position_.x || scenePos.y != position_.y) PointerMove(scenePos, screenPos);
  pressed_ = false;
  up_this_frame_ = true;
  PointerHandler* handler = pressed_handler_.Get();
  Node* pressedNode = pressed_node_.Get();
  const PointerEvent e{scenePos, {}, press_position_, screenPos, dragging_, pressedNode};
  if (dragging_ && handler && handler->on_end_drag) handler->on_end_drag(e);
  handler = pressed_handler_.Get();
  if (handler && handler->on_up) handler->on_up(e);
  handler = pressed_handler_.Get();
  // Handlers are compared, not nodes, so releasing over another child of the same handler still
  // clicks.
  if (!dragging_ && !suppress_click_ && handler && handler->on_click && HandlerFor(HitTest(scenePos)) == handler) handler->on_click(e);
  dragging_ = false;
  pressed_handler_ = {};
  pressed_node_ = {};
}

void Input::Cancel() {
  if (!pressed_) return;
  // Without this flag, cancelling an undragged press would count as a click.
  suppress_click_ = true;
  PointerUp(position_, {});
  suppress_click_ = false;
}

}  // namespace eng
