#pragma once
// Where the cards of a column lie. ColumnOffset is the card layout itself: a pure function of the
// column's shape, the orientation, the card height and the screen height. TableColumnLayout feeds
// it from the live table; until a column is given one it answers its own spot for every card.
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/node.h"

class AdaptiveLayout;
class Card;
class GameHeap;

// The counts a column's layout depends on.
struct ColumnShape {
  int faceDown = 0;    // unKnow
  int stuck = 0;       // unMove
  int movable = 0;     // canMove
  int shownFirst = 0;  // index in unMove of the first card of the shown group
  int shownCount = 0;  // cards of the shown group; 0 when none is open
};

// The room a column's cards have, in screen pixels.
struct ColumnSpace {
  bool landscape = false;
  float cardHeight = 0;
  float screenHeight = 0;
  // The column's own y in the table's space (origin at the screen's centre, y up).
  float columnY = 0;
};

// The largest offset a card centre may get: a card there has its bottom edge at the bottom of the
// usable height (90 % of the screen in portrait, 74 % in landscape, centred on the screen).
float AvailableDepth(const ColumnSpace& space);

// How far below the column's own position the card at `index` lies (0 = the bottom card). An
// index outside the column answers where the next card placed on top would go. Always finite.
float ColumnOffset(const ColumnShape& shape, const ColumnSpace& space, int index);

// The shape of `column` as it is now. A shown group that no longer lies within the unmovable
// cards counts as none.
ColumnShape ShapeOf(const GameHeap& column);

class ColumnLayout {
 public:
  virtual ~ColumnLayout() = default;
  // The position of `c` in `column`, or of the next card placed on it when `c` is not there.
  virtual eng::Vec3 Pos(const GameHeap& column, const Card* c) const = 0;
};

// The table's card layout: the column's node gives its position and its scene the screen height,
// `layout` the orientation, and `cardSizeSource` (foundation slot 0) the card height. `layout`
// must outlive this object; the node may go first (the height then counts as 0).
class TableColumnLayout final : public ColumnLayout {
 public:
  TableColumnLayout(const AdaptiveLayout& layout, const eng::Node& cardSizeSource)
      : layout_(layout), cardSizeSource_(&cardSizeSource) {}

  eng::Vec3 Pos(const GameHeap& column, const Card* c) const override;

 private:
  const AdaptiveLayout& layout_;
  eng::Handle<eng::Node> cardSizeSource_;
};
