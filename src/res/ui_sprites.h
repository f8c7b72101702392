#pragma once
// Pictures of the shared interface atlas "UI" by name, for the effects the table plays itself
// (the completion sparks and the flying score mark). The resource catalogue implements it; the
// null default answers no picture, and the effects then play without one.
#include <string_view>

#include "engine/texture.h"

class UISprites {
 public:
  virtual ~UISprites() = default;
  // The cell `name` of the "UI" atlas, or none.
  virtual eng::SpritePtr UISprite(std::string_view name) const = 0;
};

class NullUISprites final : public UISprites {
 public:
  eng::SpritePtr UISprite(std::string_view) const override { return nullptr; }
};
