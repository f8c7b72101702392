/*
 * Moves a content node along y inside its parent, following drags and gliding on afterwards. The
 * pointer callbacks shift the content at once, while LateUpdate turns its movement between frames
 * into a velocity and spends that velocity once the drag ends. Both clamp the position to the
 * range that Bounds works out afresh, so content or viewport may change size at any time.
 */
#include "engine/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/wake.h"

namespace eng {

ScrollView* ScrollView::AddTo(Node& node) {
  auto* view = node.AddComponent<ScrollView>();
  view->Wire();
  return view;
}

void ScrollView::Wire() {
  // AddTo wires at once and Start comes here again later; the second call must not replace the
  // callbacks.
  if (wired_) return;
  wired_ = true;
  auto* handler = node().GetComponent<PointerHandler>();
  if (!handler) handler = node().AddComponent<PointerHandler>();
  Handle<ScrollView> self(this);
  handler->on_begin_drag = [self](const PointerEvent& e) {
    if (auto* v = self.Get()) v->BeginDrag(e);
  };
  handler->on_drag = [self](const PointerEvent& e) {
    if (auto* v = self.Get()) v->Drag(e);
  };
  handler->on_end_drag = [self](const PointerEvent& e) {
    if (auto* v = self.Get()) v->EndDrag(e);
  };
}

void ScrollView::Start() { Wire(); }

void ScrollView::set_content(Node* content) {
  content_ = content;
  velocity_ = 0;
  if (content && content->parent() && !content->parent()->GetComponent<RectMask>())
    content->parent()->AddComponent<RectMask>();
  if (content) last_y_ = ContentY();
}

Node* ScrollView::viewport() const {
  Node* c = content_.Get();
  return c ? c->parent() : nullptr;
}

void ScrollView::set_enabled(bool on) {
  enabled_ = on;
  if (!on) {
    dragging_ = false;
    velocity_ = 0;
  }
}

// Needs live content: callers check viewport() or the content first.
float ScrollView::ContentY() const { return content_.Get()->local_position().y; }

void ScrollView::SetContentY(float y) {
  Node* c = content_.Get();
  Vec3 p = c->local_position();
  if (p.y == y) return;
  p.y = y;
  c->set_local_position(p);
}

// With a viewport from y -100 to 100 and unscaled content 500 high with its pivot at 0.5,
// aboveOrigin is 250, top is 100 - 250 = -150 and length is 300, so y runs from -150 to 150.
ScrollView::Range ScrollView::Bounds() const {
  const Node* c = content_.Get();
  const Rect view = viewport()->LocalRect();
  const float height = c->size().y * c->local_scale().y;
  const float aboveOrigin = (1 - c->pivot().y) * height;
  return {view.y + view.h - aboveOrigin, std::max(0.0f, height - view.h)};
}

float ScrollView::vertical_normalized_position() const {
  if (!viewport()) return 1;
  const Range r = Bounds();
  if (r.length <= 0) return 1;
  return std::clamp(1 - (ContentY() - r.top) / r.length, 0.0f, 1.0f);
}

void ScrollView::set_vertical_normalized_position(float v) {
  if (!viewport()) return;
  const Range r = Bounds();
  SetContentY(r.top + (1 - std::clamp(v, 0.0f, 1.0f)) * r.length);
  velocity_ = 0;
  last_y_ = ContentY();
  if (velocity_ != 0) WakeNow();
}

void ScrollView::BeginDrag(const PointerEvent&) {
  if (!enabled_ || !viewport()) return;
  dragging_ = true;
  velocity_ = 0;
  last_y_ = ContentY();
}

void ScrollView::Drag(const PointerEvent& e) {
  if (!dragging_ || !viewport()) return;
  // The pointer's movement in the viewport's own units (it may be scaled).
  const Node* view = viewport();
  // Converting both ends and subtracting cancels the viewport's offset and leaves its scale: at
  // scale 2, a pointer movement of 10 moves the content by 5.
  const float dy = view->WorldToLocal(e.position).y - view->WorldToLocal(e.position - e.delta).y;
  const Range r = Bounds();
  SetContentY(std::clamp(ContentY() + dy, r.top, r.top + r.length));
}

// The velocity stays, for LateUpdate to glide on.
void ScrollView::EndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollView::LateUpdate(float dt) {
  if (!viewport() || dt <= 0) return;
  const Range r = Bounds();
  const float y = ContentY();
  if (dragging_) {
    // Smoothed, so that one jittery event does not decide the throw.
    const float measured = (y - last_y_) / dt;
    // At dt 0.02 a frame contributes a fifth of its measured speed; from dt 0.1 on, the
    // measurement replaces the old value.
    velocity_ = Lerp(velocity_, measured, std::min(1.0f, dt * 10));
  } else if (enabled_ && inertia && velocity_ != 0) {
    // The power of dt makes the decay independent of frame rate: at 0.135, a speed of 1000 falls
    // to 135 after one second, however many frames that took.
    velocity_ *= std::pow(deceleration_rate, dt);
    // The decay alone would only approach zero, so slow glides are cut off here.
    if (std::fabs(velocity_) < 1) velocity_ = 0;
    const float next = std::clamp(y + velocity_ * dt, r.top, r.top + r.length);
    if (next == r.top || next == r.top + r.length) velocity_ = 0;
    SetContentY(next);
  } else {
    velocity_ = 0;
    SetContentY(std::clamp(y, r.top, r.top + r.length));
  }
  last_y_ = ContentY();
}

}  // namespace eng
