/*
 * Holds a picture as an SDL texture, as mip levels in memory, or as both, and derives the missing
 * form from the other on first demand. Create picks the starting form from the kind of renderer.
 * From there get() turns memory pixels into a texture, and SoftPixels() reads a texture back into
 * memory. Each result is cached in a mutable member, so these const calls change the object, and
 * an SDL texture made by get() ends Refine's ability to swap the pixels.
 */
#include "engine/texture.h"

#include "engine/log.h"
#include "engine/soft_raster.h"
#include "engine/surface.h"

namespace eng {
namespace {


struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using OwnedTexture = std::unique_ptr<SDL_Texture, TextureDeleter>;

// The texture's pixels, drawn unblended into a target texture and read back.
SurfacePtr ReadBack(SDL_Renderer* renderer, SDL_Texture* texture) {
  int w = 0, h = 0;
  if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0) return nullptr;
  OwnedTexture target(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
  SurfacePtr pixels(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!target || !pixels) return nullptr;
  // The copy must hold the raw texels, so blending and both modulations are neutralised first; a
  // tint left on would be baked into the pixels.
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureBlendMode(texture, &blend);
  SDL_GetTextureColorMod(texture, &r, &g, &b);
  SDL_GetTextureAlphaMod(texture, &a);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  bool ok = SDL_SetRenderTarget(renderer, target.get()) == 0;
  ok = ok && SDL_RenderCopy(renderer, texture, nullptr, nullptr) == 0;
  ok = ok && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels, pixels->pitch) == 0;
  // Runs after a failed step too, so the caller's render target and the texture's own settings
  // come back either way.
  SDL_SetRenderTarget(renderer, previous);
  SDL_SetTextureBlendMode(texture, blend);
  SDL_SetTextureColorMod(texture, r, g, b);
  SDL_SetTextureAlphaMod(texture, a);
  return ok ? std::move(pixels) : nullptr;
}

}  // namespace

Texture::Texture(SDL_Texture* texture, int width, int height) : texture_(texture), width_(width), height_(height) {}

// The size is read before the pixels are moved away, because width_ and height_ are declared ahead
// of soft_.
Texture::Texture(SoftImage pixels, SDL_Renderer* renderer)
    : width_(pixels.width()), height_(pixels.height()), renderer_(renderer),
      soft_(std::make_unique<SoftMips>(std::move(pixels))) {}

Texture::Texture(SoftImage pixels, int level, int width, int height, SDL_Renderer* renderer)
    : width_(width), height_(height), renderer_(renderer),
      soft_(std::make_unique<SoftMips>(std::move(pixels), level, width, height)) {}

bool Texture::Refine(SoftImage pixels, int level) {
  // Lower levels are finer: with base level 2 kept, level 1 or 0 is taken and 2 is refused. Once
  // get() has made a texture, it would go on showing the old pixels, so the swap is refused.
  if (!soft_ || texture_ || level >= soft_->base_level() || pixels.empty()) return false;
  soft_ = std::make_unique<SoftMips>(std::move(pixels), level, width_, height_);
  return true;
}

Texture::~Texture() {
  if (texture_) SDL_DestroyTexture(texture_);
}

std::shared_ptr<Texture> Texture::Create(SDL_Renderer* renderer, SDL_Surface& pixels) {
  if (IsSoftwareRenderer(renderer)) {
    SoftImage image = SoftImage::FromSurface(pixels);
    if (image.empty()) return nullptr;
    return std::make_shared<Texture>(std::move(image), renderer);
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, &pixels);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return std::make_shared<Texture>(t, pixels.w, pixels.h);
}

SDL_Texture* Texture::get() const {
  if (texture_ || !soft_ || !renderer_) return texture_;
  SurfacePtr straight(soft_->Level(0).ToSurface());
  if (straight && (straight->w != width_ || straight->h != height_)) {
    SurfacePtr full(SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888));
    // Blending onto the empty surface would darken translucent texels; a plain copy keeps colour
    // and alpha.
    if (full) SDL_SetSurfaceBlendMode(straight.get(), SDL_BLENDMODE_NONE);
    if (!full || SDL_BlitScaled(straight.get(), nullptr, full.get(), nullptr) != 0) return nullptr;
    straight = std::move(full);
  }
  if (!straight) return nullptr;
  texture_ = SDL_CreateTextureFromSurface(renderer_, straight.get());
  if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  return texture_;
}

SoftMips* Texture::SoftPixels(SDL_Renderer* renderer) const {
  if (soft_ || !texture_ || read_back_failed_) return soft_.get();
  SurfacePtr pixels = ReadBack(renderer, texture_);
  SoftImage image = pixels ? SoftImage::FromSurface(*pixels) : SoftImage{};
  if (image.empty()) {
    // A failure is remembered, so later calls return null without reading or logging again.
    read_back_failed_ = true;
    LogError(std::string("cannot read a texture back for software drawing: ") + SDL_GetError());
    return nullptr;
  }
  soft_ = std::make_unique<SoftMips>(std::move(image));
  return soft_.get();
}

}  // namespace eng
