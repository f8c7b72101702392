#pragma once
// The card pictures of the resource catalogue. The catalogue implements it; the null default
// answers no picture.
#include "engine/texture.h"

class CardSprites {
 public:
  virtual ~CardSprites() = default;
  // The face of the card (suit 0-3, rank 0-5) in face style `style`.
  virtual eng::SpritePtr FaceSprite(int suit, int number, int style) const = 0;
  // The card back of back style `style`.
  virtual eng::SpritePtr BackSprite(int style) const = 0;
};

class NullCardSprites final : public CardSprites {
 public:
  eng::SpritePtr FaceSprite(int, int, int) const override { return nullptr; }
  eng::SpritePtr BackSprite(int) const override { return nullptr; }
};
