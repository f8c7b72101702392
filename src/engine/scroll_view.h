#pragma once
// A vertical scroll view: a content node inside a viewport, moved by dragging, held within its
// bounds, and gliding on after release.
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/pointer.h"

namespace eng {

// Marks a node whose subtree is drawn clipped to the node's rectangle.
class RectMask : public Component {};

// Lives on the node that takes the drags. The content's parent is the viewport; the content moves
// along y only, from its top edge at the viewport's top edge (normalized position 1) to its bottom
// edge at the viewport's bottom edge (0). Content shorter than the viewport stays at the top.
class ScrollView : public Behaviour {
 public:
  // Adds a scroll view to `node` with the pointer handler that feeds it drags; answers it.
  static ScrollView* AddTo(Node& node);

  Node* content() const { return content_.Get(); }
  // Sets the content; its parent becomes the viewport and gets a RectMask. Stops any movement.
  void set_content(Node* content);
  Node* viewport() const;

  // A disabled scroll view ignores drags and stops gliding.
  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  bool inertia = true;
  // Share of the velocity kept after one second of gliding.
  float deceleration_rate = 0.135f;

  float vertical_normalized_position() const;
  // Moves the content at once (1 top, 0 bottom; clamped) and stops any movement.
  void set_vertical_normalized_position(float v);
  // Content velocity along y, viewport units per second.
  float velocity() const { return velocity_; }
  void StopMovement() { velocity_ = 0; }
  bool dragging() const { return dragging_; }

  // Pointer input, as the handler from AddTo delivers it.
  void BeginDrag(const PointerEvent& e);
  void Drag(const PointerEvent& e);
  void EndDrag(const PointerEvent& e);

  // Attaches the pointer handler when the view was added without AddTo.
  void Start() override;
  // Glides, keeps the content within bounds and measures the drag velocity.
  void LateUpdate(float dt) override;

 private:
  struct Range {
    float top;     // content y with its top edge at the viewport's top
    float length;  // how far it can move up from there
  };
  void Wire();
  Range Bounds() const;
  void SetContentY(float y);
  float ContentY() const;

  Handle<Node> content_;
  bool enabled_ = true;
  bool dragging_ = false;
  bool wired_ = false;
  float velocity_ = 0;
  float last_y_ = 0;
};

}  // namespace eng
