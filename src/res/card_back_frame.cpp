/*
 * Builds a card back pixel by pixel, taking each pixel whole from either the frame or the cropped
 * photo, with no blending. Both inputs are read through a view that converts and locks them, and
 * both are checked before their sizes are used. The photo's aspect fixes one crop for the whole
 * picture, and each photo pixel is found by scaling the output position into that crop.
 */
#include "res/card_back_frame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/log.h"

namespace {

// An RGBA32 view of a surface, converted when it comes in another format, locked while it lives.
class RgbaPixels {
 public:
  explicit RgbaPixels(SDL_Surface& source) {
    if (source.format->format == SDL_PIXELFORMAT_RGBA32) {
      surface_ = &source;
    } else {
      // The view owns a converted copy but only borrows a source already in RGBA32, so the source
      // must outlive it. A failed conversion leaves surface_ null, which ok() answers with false.
      converted_.reset(SDL_ConvertSurfaceFormat(&source, SDL_PIXELFORMAT_RGBA32, 0));
      surface_ = converted_.get();
    }
    locked_ = surface_ && SDL_LockSurface(surface_) == 0;
  }
  ~RgbaPixels() {
    if (locked_) SDL_UnlockSurface(surface_);
  }
  RgbaPixels(const RgbaPixels&) = delete;
  RgbaPixels& operator=(const RgbaPixels&) = delete;

  // Must hold before w(), h() or At() is used, as they follow surface_ without a check.
  bool ok() const { return locked_ && surface_->pixels && surface_->w > 0 && surface_->h > 0; }
  int w() const { return surface_->w; }
  int h() const { return surface_->h; }
  const uint8_t* At(int x, int y) const {
    return static_cast<const uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(y) * surface_->pitch + x * 4;
  }
  uint8_t Alpha(int x, int y) const { return At(x, y)[3]; }

 private:
  eng::SurfacePtr converted_;
  SDL_Surface* surface_ = nullptr;
  bool locked_ = false;
};

bool KeepsFrame(const RgbaPixels& frame, int x, int y, uint8_t rowMiddleAlpha) {
  return rowMiddleAlpha != 0 || x < 4 || frame.Alpha(x, y) > 0 || x >= frame.w() - 3;
}

// Truncates, then clamps: for size 100 a fraction of 1 gives 100, which is brought back to 99.
int Sample(float fraction, int size) { return std::clamp(static_cast<int>(fraction * size), 0, size - 1); }

}  // namespace

// A square photo (aspect 1) loses its sides: share 0.66046, offset about 0.17. At aspect 0.5 the
// height is cut instead, to a share of about 0.757.
CardBackCrop CropForAspect(float aspect) {
  CardBackCrop crop;
  crop.cropSides = aspect > kCardWidthOverHeight;
  crop.share = crop.cropSides ? kCardWidthOverHeight / aspect : aspect / kCardWidthOverHeight;
  crop.offset = (1 - crop.share) * 0.5f;
  return crop;
}

eng::SurfacePtr FrameCardBack(SDL_Surface& frameSurface, SDL_Surface& photoSurface) {
  const RgbaPixels frame(frameSurface);
  const RgbaPixels photo(photoSurface);
  if (!frame.ok() || !photo.ok()) {
    eng::LogError("Card back: the frame or the photo is empty or unreadable");
    return nullptr;
  }
  const int W = frame.w(), H = frame.h();
  eng::SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32));
  if (!out) {
    eng::LogError(std::string("Card back: cannot make the picture: ") + SDL_GetError());
    return nullptr;
  }
  const CardBackCrop crop = CropForAspect(static_cast<float>(photo.w()) / static_cast<float>(photo.h()));
  for (int y = 0; y < H; ++y) {
    const uint8_t middle = frame.Alpha(W / 2, y);
    auto* row = static_cast<uint8_t*>(out->pixels) + static_cast<ptrdiff_t>(y) * out->pitch;
    for (int x = 0; x < W; ++x) {
      const uint8_t* source = frame.At(x, y);
      if (!KeepsFrame(frame, x, y, middle)) {
        const float u = static_cast<float>(x) / W, v = static_cast<float>(y) / H;
        const float pu = crop.cropSides ? crop.offset + crop.share * u : u;
        const float pv = crop.cropSides ? v : crop.offset + crop.share * v;
        source = photo.At(Sample(pu, photo.w()), Sample(pv, photo.h()));
      }
      // All four bytes are copied, so the photo's own alpha reaches the output.
      std::memcpy(row + x * 4, source, 4);
    }
  }
  return out;
}
