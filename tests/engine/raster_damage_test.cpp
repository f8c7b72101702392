// A frame drawn again into the buffer that holds the last one redraws only the rows whose quads
// changed, and gives the same bytes as drawing it whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/soft_raster.h"

namespace {

using eng::SoftQuad;

constexpr int kW = 96, kH = 256;

eng::SoftMips Picture(uint32_t argb) {
  eng::SoftImage image(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) image.row(y)[x] = argb;
  return eng::SoftMips(std::move(image));
}

// A quad of `w` x `h` pixels at (x, y), top-left origin.
SoftQuad At(float x, float y, float w, float h, eng::SoftMips* picture, eng::Color tint = eng::Color::White()) {
  SoftQuad q;
  q.to_screen = eng::Affine{1, 0, x, 0, -1, y + h};
  q.whole = {0, 0, w, h};
  q.texture = picture;
  q.src = {0, 0, 8, 8};
  q.tint = tint;
  q.clip = {0, 0, kW, kH};
  return q;
}

using Frame = std::vector<SoftQuad>;

std::vector<uint32_t> Draw(eng::SoftRaster& raster, const Frame& quads, std::vector<uint32_t>& buffer, bool kept) {
  raster.Begin(kW, kH, 0xff102030);
  for (const SoftQuad& q : quads) raster.Add(q);
  raster.Finish(buffer.data(), kW * 4, kept);
  return buffer;
}

TEST(RasterDamage, OnlyTheChangedRowsAreDrawnAgainAndTheBytesMatchAWholeFrame) {
  eng::SoftMips red = Picture(0xffff0000), blue = Picture(0xff0000ff);
  eng::SoftMips redAgain = Picture(0xffff0000);  // the same pixels, another picture
  const Frame base = {At(0, 0, 96, 40, &red), At(10, 100, 30, 20, &blue), At(50, 200, 40, 30, &red)};
  struct Case {
    const char* what;
    Frame next;
    int most_rows;  // rows the partial frame may draw at most
  };
  const std::vector<Case> cases = {
      {"nothing changed", base, 0},
      {"one quad moved down a little", {base[0], At(10, 104, 30, 20, &blue), base[2]}, 64},
      {"one quad's tint", {base[0], base[1], At(50, 200, 40, 30, &red, {1, 1, 1, 0.5f})}, 64},
      {"another picture of the same size", {base[0], base[1], At(50, 200, 40, 30, &redAgain)}, 64},
      {"a quad removed", {base[0], base[2]}, 64},
      {"a quad added", {base[0], base[1], At(0, 150, 20, 10, &blue), base[2]}, 64},
      // The strips of the three quads from the first change to the last (the unchanged one
      // between them included), but not the empty rows between them.
      {"the top and the bottom quad both changed",
       {At(0, 0, 96, 40, &red, {1, 1, 1, 0.5f}), base[1], At(50, 204, 40, 30, &red)}, 160},
      {"the first quad moved to the bottom", {At(0, 210, 96, 40, &red), base[1], base[2]}, kH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::SoftRaster raster(2);
    std::vector<uint32_t> buffer(kW * kH, 0);
    Draw(raster, base, buffer, false);
    EXPECT_EQ(raster.rows_drawn(), kH);
    const std::vector<uint32_t> partial = Draw(raster, c.next, buffer, true);
    EXPECT_LE(raster.rows_drawn(), c.most_rows);

    eng::SoftRaster whole(2);
    std::vector<uint32_t> fresh(kW * kH, 0x12345678);
    EXPECT_EQ(Draw(whole, c.next, fresh, false), partial);
  }
}

TEST(RasterDamage, AnotherBufferSizeOrClearColourIsDrawnWhole) {
  eng::SoftMips red = Picture(0xffff0000);
  const Frame quads = {At(0, 0, 20, 20, &red)};
  eng::SoftRaster raster(1);
  std::vector<uint32_t> one(kW * kH, 0), two(kW * kH, 0);
  Draw(raster, quads, one, false);
  Draw(raster, quads, two, true);
  EXPECT_EQ(raster.rows_drawn(), kH) << "another buffer does not hold the last frame";
  raster.Begin(kW, kH, 0xff000000);
  for (const SoftQuad& q : quads) raster.Add(q);
  raster.Finish(two.data(), kW * 4, true);
  EXPECT_EQ(raster.rows_drawn(), kH) << "a new clear colour changes every row";
}

}  // namespace
