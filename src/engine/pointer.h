#pragma once
// Single-pointer input. The Input system finds the topmost node under the pointer that catches
// input (an active Image or Text with its hit-testing switch on, under no CanvasGroup that blocks
// raycasts) and delivers the events to the nearest PointerHandler on that node or its parents.
// Press, drag and release go to the handler that received the press; a click is a release over
// the pressed node without a drag.
#include <functional>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/node.h"

namespace eng {

struct PointerEvent {
  Vec2 position;        // scene space (y up, origin at the screen centre)
  Vec2 delta;           // movement since the last event
  Vec2 press_position;  // where the press happened
  Vec2 screen;          // window pixels (y down), as a device reports it
  bool dragging = false;
  Node* target = nullptr;  // the node that was hit (may be a child of the handler's node)
};

class PointerHandler : public Component {
 public:
  std::function<void(const PointerEvent&)> on_down;
  std::function<void(const PointerEvent&)> on_begin_drag;
  std::function<void(const PointerEvent&)> on_drag;
  std::function<void(const PointerEvent&)> on_end_drag;
  std::function<void(const PointerEvent&)> on_up;
  std::function<void(const PointerEvent&)> on_click;
};

// Movement in pixels after which a press becomes a drag.
constexpr float kDragThreshold = 10.0f;

class Input {
 public:
  explicit Input(Node& root) : root_(&root) {}

  // Feed raw pointer events in scene space. Positions off the screen (the root's rectangle) are
  // taken at its nearest edge, and a position that is not a number at its centre, so a held
  // card or a drag never follows a pointer beyond the window.
  void PointerDown(Vec2 scenePos, Vec2 screenPos = {});
  void PointerMove(Vec2 scenePos, Vec2 screenPos = {});
  void PointerUp(Vec2 scenePos, Vec2 screenPos = {});
  // Cancels a press in progress (the app went to the background): end-drag and up are delivered.
  void Cancel();
  void BackKey() { back_pressed_ = true; }

  // Clears the per-frame flags; called by the app at the start of each frame.
  void BeginFrame();
  bool PrimaryDownThisFrame() const { return down_this_frame_; }
  // Presses of the primary pointer since the input began; a press and release between two
  // frames counts too, which the per-frame flag cannot show to code that runs before it.
  unsigned long long PressCount() const { return press_count_; }
  bool PrimaryUpThisFrame() const { return up_this_frame_; }
  bool BackPressedThisFrame() const { return back_pressed_; }
  bool pressed() const { return pressed_; }
  // The pointer moved with no button down (a mouse over the window), in scene space.
  std::function<void(Vec2)> on_hover;
  Vec2 position() const { return position_; }

  // Topmost node at the scene position that catches input, or null.
  Node* HitTest(Vec2 scenePos) const;
  // Whether the node, its ancestors and groups let it catch input (ignores position).
  static bool CatchesInput(const Node& node);

 private:
  void KeepOnScreen(Vec2& scenePos, Vec2& screenPos) const;
  PointerHandler* HandlerFor(Node* hit) const;
  Node* root_;
  Handle<PointerHandler> pressed_handler_;
  Handle<Node> pressed_node_;
  Vec2 position_, press_position_;
  bool pressed_ = false;
  bool dragging_ = false;
  bool down_this_frame_ = false;
  unsigned long long press_count_ = 0;
  bool up_this_frame_ = false;
  bool back_pressed_ = false;
  bool suppress_click_ = false;
};

}  // namespace eng
