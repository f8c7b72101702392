#pragma once
// How a held run looks while dragged: a little larger, over a soft shadow, and the column that
// would take it if let go now outlined in light. Both marks lie in a layer of the table between
// the columns and the front layer, so the held run draws over them and they over the columns.
#include "engine/handle.h"
#include "engine/node.h"

class Card;
class Game;
class GameHeap;

class DragLift {
 public:
  // How much larger a held run is drawn.
  static constexpr float kLiftScale = 1.05f;

  // The table must outlive the lift.
  explicit DragLift(Game& game) : game_(game) {}

  // The run under `held` is picked up.
  void Begin(Card& held);
  // The run moved: the shadow follows and the column that would take it is marked.
  void Follow(Card& held);
  // The run is let go (or play stopped): back to its size, both marks gone.
  void End(Card& held);

  // The column marked now, or none.
  const GameHeap* target() const { return target_; }

 private:
  eng::Node* Layer();
  eng::Node* Mark(const char* name, const char* sprite);
  void PlaceShadow(Card& held);
  void PlaceTarget(Card& held);

  Game& game_;
  eng::Handle<eng::Node> layer_;
  const GameHeap* target_ = nullptr;
};
