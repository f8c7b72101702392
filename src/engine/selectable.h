#pragma once
// The common ground of the pointer-driven widgets (buttons and toggles): the interactable switch,
// the groups above that can switch it off, and the pressed tint.
#include "engine/handle.h"
#include "engine/image.h"
#include "engine/pointer.h"

namespace eng {

// A PointerHandler that reacts to presses and clicks while it is interactable, its node is active
// and every CanvasGroup on its node and above is interactable. While pressed it darkens its target
// image. Drags are not its business: they go on to the nearest handler above that takes drags
// (a scroll view, say), so a list of buttons still scrolls. The pointer callbacks inherited from
// PointerHandler are wired by the constructor and must not be replaced.
class Selectable : public PointerHandler {
 public:
  Selectable();
  Selectable(const Selectable&) = delete;
  Selectable& operator=(const Selectable&) = delete;

  bool interactable() const { return interactable_; }
  // Switching off while pressed lifts the tint at once.
  void set_interactable(bool on);
  // Whether a press or click would be acted on now.
  bool Reacts() const;
  bool pressed() const { return pressed_; }

  // The image darkened while pressed; when none is set, the Image on the widget's own node.
  Image* target() const;
  void set_target(Image* image) { target_ = image; has_target_ = image != nullptr; }

  // Colour factor applied to the target while pressed.
  static constexpr float kPressedShade = 0.8f;

 protected:
  // Called on a click while the widget reacts.
  virtual void OnClicked() = 0;

 private:
  void Press();
  void Lift();
  void BeginForwardedDrag(const PointerEvent& e);

  bool interactable_ = true;
  bool pressed_ = false;
  Handle<Image> target_;
  bool has_target_ = false;
  Handle<Image> tinted_;
  Color tint_from_, tint_to_;
  Handle<PointerHandler> drag_receiver_;
};

}  // namespace eng
