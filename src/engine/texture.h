#pragma once
// Textures and sprites. A Texture owns its SDL texture; a Sprite is a named rectangle of a shared
// texture (a whole picture or one cell of an atlas).
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/math.h"

namespace eng {

class Texture {
 public:
  Texture(SDL_Texture* texture, int width, int height) : texture_(texture), width_(width), height_(height) {}
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  SDL_Texture* get() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  SDL_Texture* texture_;
  int width_, height_;
};

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  SDL_Rect rect{0, 0, 0, 0};  // pixels within the texture, y down
  // Nine-slice borders in pixels (left, bottom, right, top); zero draws the sprite stretched.
  float border[4] = {0, 0, 0, 0};
  bool HasBorder() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
};
using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace eng
