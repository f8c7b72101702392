// A small cell of a large picture drawn smaller takes a part of the coarser level made for it
// alone: the same texels, and the same frame bytes, as drawing from the whole level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <random>
#include <vector>

#include "engine/soft_raster.h"

namespace {

// A picture of odd size with noisy, partly transparent texels, so that every mean differs.
eng::SoftImage Noise(int w, int h) {
  eng::SoftImage image(w, h);
  std::mt19937 random(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t a = random() % 2 ? 255u : random() % 256;
      const uint32_t r = random() % (a + 1), g = random() % (a + 1), b = random() % (a + 1);
      image.row(y)[x] = a << 24 | r << 16 | g << 8 | b;
    }
  return image;
}

eng::SoftImage Copy(const eng::SoftImage& from) {
  eng::SoftImage image(from.width(), from.height());
  for (int y = 0; y < from.height(); ++y)
    for (int x = 0; x < from.width(); ++x) image.row(y)[x] = from.row(y)[x];
  return image;
}

struct Case {
  const char* what;
  int baseLevel;  // the level the picture is kept from
  int level;
  SDL_Rect area;  // texels of that level
};

// Cells inside, at the far edges and at the near ones, one to three halvings below what is kept.
const Case kCases[] = {
    {"inside, one halving", 0, 1, {100, 60, 32, 20}},
    {"inside, three halvings", 0, 3, {20, 10, 9, 7}},
    {"at the far corner", 0, 1, {230, 181, 20, 20}},
    {"at the near corner", 0, 2, {0, 0, 11, 5}},
    {"one texel", 0, 2, {61, 47, 1, 1}},
    {"kept from level 1, two halvings more", 1, 3, {30, 20, 12, 9}},
    {"kept from level 1, at the far corner", 1, 2, {110, 90, 15, 10}},
};

TEST(MipParts, APartHoldsTheTexelsOfTheWholeLevel) {
  const eng::SoftImage base = Noise(501, 403);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const eng::SoftImage kept = c.baseLevel ? base.Half() : Copy(base);
    eng::SoftMips whole(Copy(kept), c.baseLevel, 501, 403);
    eng::SoftMips parts(Copy(kept), c.baseLevel, 501, 403);
    const eng::SoftImage& full = whole.Level(c.level);
    const eng::SoftImage& part = parts.LevelAround(c.level, c.area);
    ASSERT_EQ(part.width(), full.width());
    ASSERT_EQ(part.height(), full.height());
    ASSERT_LE(c.area.x + c.area.w, full.width());
    ASSERT_LE(c.area.y + c.area.h, full.height());
    EXPECT_EQ(parts.LevelWidth(c.level), full.width());
    EXPECT_EQ(parts.LevelHeight(c.level), full.height());
    int differing = 0;
    for (int y = c.area.y; y < c.area.y + c.area.h; ++y)
      for (int x = c.area.x; x < c.area.x + c.area.w; ++x) differing += part.row(y)[x] != full.row(y)[x];
    EXPECT_EQ(differing, 0);
    // A part, not the whole level: an area elsewhere gets a part of its own.
    EXPECT_NE(&part, &parts.LevelAround(c.level, {c.area.x > 30 ? 0 : 40, 0, 2, 2}));
    // Asked again for the same area (or less of it), the same part answers.
    EXPECT_EQ(&part, &parts.LevelAround(c.level, {c.area.x, c.area.y, 1, 1}));
  }
}

// A cell of much of the picture takes the whole level when the level above it is whole; the
// tiny last level, far below, comes as a part with the same texels.
TEST(MipParts, ALargeAreaTakesTheWholeLevelOnlyNextToAWholeOne) {
  eng::SoftMips mips(Noise(200, 100));
  const eng::SoftImage& level = mips.LevelAround(1, {0, 0, 60, 30});
  EXPECT_EQ(&level, &mips.Level(1));
  eng::SoftMips deep(Noise(200, 100));
  const int last = deep.max_level();
  const eng::SoftImage& smallest = deep.LevelAround(last, {0, 0, 1, 1});
  const eng::SoftImage& whole = mips.Level(last);
  ASSERT_EQ(smallest.width(), whole.width());
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x) EXPECT_EQ(smallest.row(y)[x], whole.row(y)[x]) << x << "," << y;
}

// Cells drawn squeezed, stretched and turned: every frame byte equals the frame drawn from the
// whole levels, with each kernel.
TEST(MipParts, CellsDrawnFromPartsGiveTheSameFrame) {
  constexpr int kW = 160, kH = 120;
  struct Cell {
    SDL_Rect src;
    float w, h, turn;  // drawn size in pixels and rotation in radians
  };
  const Cell cells[] = {
      {{130, 90, 128, 128}, 120, 60, 0},   // squeezed to half its height: level 1
      {{7, 301, 61, 33}, 14, 8, 0},        // a quarter and less, odd texels
      {{380, 270, 121, 133}, 30, 30, 0.5f},  // at the far corner, turned
      {{0, 0, 40, 40}, 9, 40, 0},          // squeezed across only
  };
  for (const eng::SoftKernel kernel : {eng::SoftKernel::Plain, eng::SoftKernel::Best, eng::SoftKernel::Pixman}) {
    SCOPED_TRACE(static_cast<int>(kernel));
    std::vector<uint32_t> frames[2];
    for (int run = 0; run < 2; ++run) {
      eng::SoftMips picture(Noise(501, 403));
      if (run == 0)
        for (int l = 1; l <= picture.max_level(); ++l) picture.Level(l);  // every level whole
      eng::SoftRaster raster(1, kernel);
      raster.Begin(kW, kH, 0xff203040);
      float x = 4;
      for (const Cell& c : cells) {
        eng::SoftQuad q;
        const float cs = std::cos(c.turn), sn = std::sin(c.turn);
        q.to_screen = eng::Affine{cs, sn, x + c.w / 2, sn, -cs, 60};
        q.whole = {-c.w / 2, -c.h / 2, c.w, c.h};
        q.texture = &picture;
        q.src = c.src;
        q.clip = {0, 0, kW, kH};
        raster.Add(q);
        x += c.w / 2 + 10;
      }
      frames[run].assign(static_cast<size_t>(kW) * kH, 0);
      raster.Finish(frames[run].data(), kW * 4);
    }
    int differing = 0, drawn = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) {
      differing += frames[0][i] != frames[1][i];
      drawn += frames[0][i] != 0xff203040;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, 3000);
  }
}

}  // namespace
