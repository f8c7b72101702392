#pragma once
// The one operation every pile offers: where a card of the pile lies.
#include "engine/math.h"

class Card;

class IHeap {
 public:
  virtual ~IHeap() = default;
  // The place of `c` in the pile, in the local space the piles share with the table's front
  // layer. For a card the pile does not hold (or none) a column answers where the next card
  // would go; stock piles and foundation slots answer their own spot for every card.
  virtual eng::Vec3 Pos(const Card* c) const = 0;
};
