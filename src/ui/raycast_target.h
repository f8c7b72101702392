#pragma once
// The pointer switches outside the interface layers that a card drag turns off: the table
// background's and the cards'. The background and the table implement them; the null defaults
// switch nothing.
class Card;

class RaycastTarget {
 public:
  virtual ~RaycastTarget() = default;
  // Whether the pointer can hit this object.
  virtual void SetRaycastTarget(bool b) = 0;
};

class CardRaycastTargets {
 public:
  virtual ~CardRaycastTargets() = default;
  // Every card except `except` (none: every card) catches the pointer, or not.
  virtual void SetCardsRaycastTarget(bool on, const Card* except) = 0;
};

class NullRaycastTarget final : public RaycastTarget {
 public:
  void SetRaycastTarget(bool) override {}
};

class NullCardRaycastTargets final : public CardRaycastTargets {
 public:
  void SetCardsRaycastTarget(bool, const Card*) override {}
};
