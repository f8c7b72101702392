#pragma once
// Where the cards of a column lie: the card layout computes it from the column's lists, the
// current layout and the card size. Until one is given a column answers its own spot for every
// card.
#include "engine/math.h"

class Card;
class GameHeap;

class ColumnLayout {
 public:
  virtual ~ColumnLayout() = default;
  // The position of `c` in `column`, or of the next card placed on it when `c` is not there.
  virtual eng::Vec3 Pos(const GameHeap& column, const Card* c) const = 0;
};
