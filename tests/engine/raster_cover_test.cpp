// What the compositor leaves out to save time must never show: pixels hidden under the opaque
// middle of later cards (turned, mirrored or upright, many at once), the frame's own opaque
// samples written without reading it, and the columns of a strip that nothing changed in.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/soft_raster.h"

namespace {

using eng::SoftKernel;
using eng::SoftQuad;

constexpr int kSide = 360;
constexpr uint32_t kClear = 0xFF102030u;

// A card-like picture read from a surface: opaque inside with a colour ramp, a transparent
// corner of `corner` texels cut off each corner, and `border` fully transparent texels all round.
eng::SoftMips Card(int w, int h, int corner, int border, uint32_t rgb) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = std::min(x, w - 1 - x) - border, dy = std::min(y, h - 1 - y) - border;
      const bool inside = dx >= 0 && dy >= 0 && dx + dy >= corner;
      const uint32_t ramp = static_cast<uint32_t>(x * 2) << 8 | static_cast<uint32_t>(y);
      static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] = inside ? 0xFF000000u | (rgb ^ ramp) : 0;
    }
  eng::SoftMips mips(eng::SoftImage::FromSurface(*surface));
  SDL_FreeSurface(surface);
  return mips;
}

// `picture` (w x h texels) turned by `angle` about its middle at (x, y), scaled by sx, sy.
SoftQuad Placed(eng::SoftMips* picture, float x, float y, float angle, float sx, float sy, eng::Color tint = eng::Color::White()) {
  const float w = static_cast<float>(picture->width()), h = static_cast<float>(picture->height());
  SoftQuad q;
  q.to_screen = {std::cos(angle) * sx, -std::sin(angle) * sy, x, std::sin(angle) * sx, -std::cos(angle) * sy, y};
  q.whole = {-w / 2, -h / 2, w, h};
  q.texture = picture;
  q.src = {0, 0, picture->width(), picture->height()};
  q.tint = tint;
  q.clip = {0, 0, 1 << 20, 1 << 20};
  return q;
}

std::vector<uint32_t> Draw(const std::vector<SoftQuad>& quads, SoftKernel kernel, bool skip, int threads) {
  eng::SoftRaster raster(threads, kernel);
  raster.SkipHidden(skip);
  std::vector<uint32_t> frame(kSide * kSide, 0x12345678u);
  raster.Begin(kSide, kSide, kClear);
  for (const SoftQuad& q : quads) raster.Add(q);
  raster.Finish(frame.data(), kSide * 4);
  return frame;
}

TEST(RasterCover, CardsOfAnyTurnHideWhatLiesBeneathWithoutChangingThePicture) {
  eng::SoftMips red = Card(80, 120, 10, 0, 0xE02020), white = Card(80, 120, 10, 3, 0xF0F0F0);
  eng::SoftMips backdrop = Card(90, 90, 0, 0, 0x306030);  // opaque throughout
  struct Case {
    const char* what;
    float angle, step;  // the first card's turn and each next card's extra turn (radians)
    float sx, sy;       // pixels per texel; a negative side mirrors
    float dx, dy;       // each next card's offset in pixels
    int count;
    float alpha = 1;
    bool backdrop = false;  // an opaque picture over the whole frame first
    bool clipped = false;   // the cards clipped to a rectangle that cuts through them
  };
  const Case cases[] = {
      {"a stack turned a hair, as a spin ends", 0.0004f, 0, 1.03f, 1.03f, 0.3f, 0.2f, 6},
      {"a column turned a little", 0.3f, 0, 1, 1, 2, 21, 7},
      {"a fan, each card turned further", -0.6f, 0.25f, 1.2f, 1.2f, 14, 3, 8},
      {"upside down and enlarged", 3.0f, 0, 1.7f, 1.7f, 9, 11, 5},
      {"mirrored upright", 0, 0, -1, 1, 17, 6, 6},
      {"mirrored and turned", 0.8f, 0, 0.9f, -1.1f, 10, 12, 6},
      {"a ring of cards over a backdrop", 0, 0.9f, 1, 1, 31, 23, 9, 1, true},
      {"a row of shrunk cards over a backdrop", 0.1f, 0, 0.7f, 0.7f, 28, 1, 11, 1, true},
      {"shrunk nearly to the next level, turned", 0.5f, 0.4f, 0.63f, 0.63f, 24, 20, 9},
      {"clipped by a mask", 0.4f, 0, 1.3f, 1.3f, 12, 15, 6, 1, false, true},
      {"fading: nothing hides", 0.2f, 0, 1.1f, 1.1f, 6, 8, 6, 0.7f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SoftQuad> quads;
    if (c.backdrop) quads.push_back(Placed(&backdrop, kSide / 2.0f, kSide / 2.0f, 0, 4.1f, 4.1f));
    for (int k = 0; k < c.count; ++k) {
      SoftQuad q = Placed(k % 2 ? &white : &red, 110 + c.dx * k, 110 + c.dy * k, c.angle + c.step * k, c.sx, c.sy,
                          {1, 1, 1, c.alpha});
      if (c.clipped) q.clip = {70, 60, 150, 170};
      quads.push_back(q);
    }
    const std::vector<uint32_t> whole = Draw(quads, SoftKernel::Plain, false, 1);
    EXPECT_NE(std::count(whole.begin(), whole.end(), kClear), static_cast<long>(whole.size())) << "cards were drawn";
    for (const SoftKernel kernel : {SoftKernel::Plain, SoftKernel::Sse2, SoftKernel::Avx2, SoftKernel::Avx512, SoftKernel::Best}) {
      if (eng::SoftRaster::Available(kernel) != kernel && kernel != SoftKernel::Best) continue;  // the CPU lacks it
      SCOPED_TRACE(static_cast<int>(kernel));
      EXPECT_EQ(Draw(quads, kernel, true, 1), whole);
      EXPECT_EQ(Draw(quads, kernel, true, 3), whole);
    }
  }
}

// A frame drawn again over the last one redraws a strip only in the columns that its changed
// quads reach: a pixel between two changes, far from both, is left as it was, and every other
// pixel matches a frame drawn whole.
TEST(RasterCover, AStripIsDrawnAgainOnlyInTheColumnsThatChanged) {
  eng::SoftMips red = Card(40, 40, 0, 0, 0xC01010), blue = Card(40, 40, 4, 0, 0x1010C0);
  const SoftQuad left = Placed(&red, 20, 20, 0, 1, 1), middle = Placed(&blue, 180, 20, 0, 1, 1);
  const SoftQuad right = Placed(&red, 340, 20, 0, 1, 1);
  struct Case {
    const char* what;
    std::vector<SoftQuad> next;
  };
  const Case cases[] = {
      {"both ends moved", {Placed(&red, 23.5f, 21, 0, 1, 1), middle, Placed(&red, 337, 20, 0, 1, 1)}},
      {"one end faded and the other turned", {Placed(&red, 20, 20, 0, 1, 1, {1, 1, 1, 0.5f}), middle, Placed(&red, 340, 20, 0.2f, 1, 1)}},
      {"a card added at one end", {left, middle, right, Placed(&blue, 30, 25, 0.1f, 0.8f, 0.8f)}},
  };
  constexpr uint32_t kPoison = 0xFFFF00FFu;
  const int poisoned = 20 * kSide + 180;  // the middle card's centre, which stays put
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::SoftRaster raster(2);
    std::vector<uint32_t> frame(kSide * kSide, 0);
    raster.Begin(kSide, kSide, kClear);
    for (const SoftQuad& q : {left, middle, right}) raster.Add(q);
    raster.Finish(frame.data(), kSide * 4);
    frame[poisoned] = kPoison;
    raster.Begin(kSide, kSide, kClear);
    for (const SoftQuad& q : c.next) raster.Add(q);
    raster.Finish(frame.data(), kSide * 4, true);
    EXPECT_EQ(frame[poisoned], kPoison) << "the unchanged middle was drawn again";
    std::vector<uint32_t> whole = Draw(c.next, SoftKernel::Best, true, 1);
    whole[poisoned] = kPoison;
    EXPECT_EQ(frame, whole);
  }
}

}  // namespace
