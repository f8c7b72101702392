#pragma once
// Textures and sprites. A Texture is a picture the renderer can draw: an SDL texture on an
// accelerated renderer, or, on a software renderer, premultiplied pixels in memory for the
// engine's own compositor (with an SDL texture made only if someone asks for one). A Sprite is a
// named rectangle of a shared texture (a whole picture or one cell of an atlas).
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/math.h"

namespace eng {

class SoftImage;
class SoftMips;

class Texture {
 public:
  // Adopts an SDL texture of that size; it is destroyed with the Texture.
  Texture(SDL_Texture* texture, int width, int height);
  // Keeps the pixels for the software compositor; `renderer` (which must outlive the Texture)
  // makes the SDL texture if get() is ever called.
  Texture(SoftImage pixels, SDL_Renderer* renderer);
  // A picture of `width` x `height` texels kept only from mip level `level` down (`pixels` is
  // that level): it draws as the full picture, never sharper than the level kept.
  Texture(SoftImage pixels, int level, int width, int height, SDL_Renderer* renderer);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // The texture `renderer` draws best from these pixels (any format): memory pixels for a
  // software renderer, an alpha-blended SDL texture otherwise. Null (SDL error set) on failure.
  static std::shared_ptr<Texture> Create(SDL_Renderer* renderer, SDL_Surface& pixels);

  // The SDL texture; for memory pixels it is made on the first call (at the full size, scaled
  // up from a reduced picture). Null if SDL refuses.
  SDL_Texture* get() const;
  int width() const { return width_; }
  int height() const { return height_; }
  // The pixels for the software compositor. An adopted SDL texture is read back once through
  // `renderer` (later changes to it are not seen). Null when there are none and reading fails.
  SoftMips* SoftPixels(SDL_Renderer* renderer) const;
  // Takes finer pixels of the same picture in place (`pixels` being mip level `level`), so every
  // sprite that shares the texture draws from them. Only memory pixels kept from a coarser level
  // are replaced; answers whether they were.
  bool Refine(SoftImage pixels, int level);

 private:
  mutable SDL_Texture* texture_ = nullptr;
  int width_, height_;
  SDL_Renderer* renderer_ = nullptr;  // makes texture_ from the memory pixels
  mutable std::unique_ptr<SoftMips> soft_;
  mutable bool read_back_failed_ = false;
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
