// Spans of every length, upright and turned, ending anywhere, down to the frame's last pixel: the
// wide kernels end their spans with a partial step that must leave the same bytes as the plain
// kernel and touch nothing past the span.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/soft_raster.h"

namespace {

using eng::SoftKernel;

constexpr int kWidth = 97, kHeight = 61;
constexpr uint32_t kClear = 0xFF203040u;

eng::SoftMips Ramp(bool opaque) {
  eng::SoftImage picture(24, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) {
      const uint32_t alpha = opaque ? 255u : 96u + static_cast<uint32_t>(x * 6);
      const auto channel = [alpha](int v) { return static_cast<uint32_t>(v) * alpha / 255u; };
      picture.row(y)[x] = alpha << 24 | channel(x * 10) << 16 | channel(y * 15) << 8 | channel(200 - x * 7);
    }
  return eng::SoftMips(std::move(picture));
}

struct Case {
  const char* name;
  float angle;   // radians
  float scale;   // pixels per texel down
  bool opaque;
  bool tinted;
};

TEST(RasterSpan, SpansOfEveryLengthEndAlikeOnEveryKernel) {
  const Case cases[] = {
      {"upright shrunk", 0.0f, 0.55f, false, false},
      {"upright enlarged", 0.0f, 1.7f, false, true},
      {"upright opaque", 0.0f, 0.9f, true, false},
      {"turned a little", 0.07f, 1.1f, false, false},
      {"turned steeply", 1.2f, 0.8f, false, true},
      {"mirrored", 3.14159265f, 1.3f, true, false},
  };
  eng::SoftMips seeThrough = Ramp(false), solid = Ramp(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One quad a row band, each a pixel wider than the last, the last ones running off the
    // frame's right and bottom edges (the final span then ends on the frame's last pixel).
    std::vector<eng::SoftQuad> quads;
    for (int k = 0; k < 22; ++k) {
      eng::SoftQuad q;
      const float sx = (1.0f + static_cast<float>(k)) / 24.0f, sy = c.scale * 0.25f;
      q.to_screen = {std::cos(c.angle) * sx, -std::sin(c.angle) * sy, kWidth - 20.0f + static_cast<float>(k % 7) * 3.1f,
                     std::sin(c.angle) * sx, std::cos(c.angle) * sy, 2.0f + static_cast<float>(k) * 2.9f};
      q.whole = {-12.0f, -8.0f, 24.0f, 16.0f};
      q.texture = c.opaque ? &solid : &seeThrough;
      q.src = {0, 0, 24, 16};
      q.tint = c.tinted ? eng::Color{0.9f, 0.6f, 0.8f, 0.75f} : eng::Color::White();
      q.clip = {0, 0, 1 << 20, 1 << 20};
      quads.push_back(q);
    }
    auto draw = [&](SoftKernel kernel) {
      eng::SoftRaster raster(1, kernel);
      std::vector<uint32_t> frame(kWidth * kHeight, 0x12345678u);
      raster.Begin(kWidth, kHeight, kClear);
      for (const auto& q : quads) raster.Add(q);
      raster.Finish(frame.data(), kWidth * 4);
      return frame;
    };
    const auto plain = draw(SoftKernel::Plain);
    long drawn = 0;
    for (const uint32_t p : plain) drawn += p != kClear;
    EXPECT_GT(drawn, 200) << "the quads were drawn";
    for (const SoftKernel kernel : {SoftKernel::Sse2, SoftKernel::Avx2, SoftKernel::Avx512}) {
      if (eng::SoftRaster::Available(kernel) != kernel) continue;  // the CPU lacks it
      SCOPED_TRACE(static_cast<int>(kernel));
      EXPECT_EQ(draw(kernel), plain);
    }
  }
}

}  // namespace
