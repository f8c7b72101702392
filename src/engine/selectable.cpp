/*
 * Turns pointer callbacks into a pressed tint, a click for the derived widget, and drags passed on
 * to an ancestor. A press stores the image and both its colours, and Lift uses these to undo the
 * tint on release, on drag start or when the widget is switched off.
 */
#include "engine/selectable.h"

#include "engine/canvas_group.h"

namespace eng {

Selectable::Selectable() {
  on_down = [this](const PointerEvent&) {
    if (Reacts()) Press();
  };
  // Not gated by Reacts: a widget that stopped reacting while held must still lose its tint.
  on_up = [this](const PointerEvent&) { Lift(); };
  on_click = [this](const PointerEvent&) {
    if (Reacts()) OnClicked();
  };
  on_begin_drag = [this](const PointerEvent& e) {
    Lift();
    BeginForwardedDrag(e);
  };
  on_drag = [this](const PointerEvent& e) {
    if (auto* r = drag_receiver_.Get(); r && r->on_drag) r->on_drag(e);
  };
  on_end_drag = [this](const PointerEvent& e) {
    PointerHandler* r = drag_receiver_.Get();
    drag_receiver_ = {};
    if (r && r->on_end_drag) r->on_end_drag(e);
  };
}

void Selectable::set_interactable(bool on) {
  interactable_ = on;
  if (!on) Lift();
}

bool Selectable::Reacts() const {
  if (!interactable_ || !node().ActiveInHierarchy()) return false;
  for (const Node* n = &node(); n; n = n->parent())
    if (const auto* g = n->GetComponent<CanvasGroup>(); g && !g->interactable()) return false;
  return true;
}

// has_target_ tells an unset target from one whose image is gone: the latter gives null, not the
// node's own Image.
Image* Selectable::target() const { return has_target_ ? target_.Get() : node().GetComponent<Image>(); }

void Selectable::Press() {
  pressed_ = true;
  Image* image = target();
  if (!image) return;
  tint_from_ = image->color();
  tint_to_ = {tint_from_.r * kPressedShade, tint_from_.g * kPressedShade, tint_from_.b * kPressedShade, tint_from_.a};
  image->set_color(tint_to_);
  // Remembered apart from target_, which may be changed before the release.
  tinted_ = image;
}

void Selectable::Lift() {
  pressed_ = false;
  Image* image = tinted_.Get();
  tinted_ = {};
  // Someone else recoloured the image meanwhile: their colour stands.
  if (image && image->color() == tint_to_) image->set_color(tint_from_);
}

void Selectable::BeginForwardedDrag(const PointerEvent& e) {
  drag_receiver_ = {};
  for (Node* n = node().parent(); n; n = n->parent()) {
    auto* h = n->GetComponent<PointerHandler>();
    // A handler with only on_end_drag is passed over; another Selectable qualifies and forwards
    // the drag further up itself.
    if (h && (h->on_begin_drag || h->on_drag)) {
      drag_receiver_ = h;
      if (h->on_begin_drag) h->on_begin_drag(e);
      return;
    }
  }
}

}  // namespace eng
