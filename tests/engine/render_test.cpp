#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "support/pixels.h"

#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/soft_raster.h"
#include "engine/text.h"
#include "engine/texture.h"
#include "support/harness.h"

using testing_support::Harness;

namespace {

struct Pixel {
  int r, g, b, a;
};

// Reads one pixel of a PNG written by the renderer (x right, y down).
Pixel PixelOf(SDL_Surface* s, int x, int y) {
  const SDL_Color c = testing_support::PixelAt(s, x, y);
  return {c.r, c.g, c.b, c.a};
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A picture whose pixels come from `rgba(x, y)` (0xRRGGBBAA).
Surface Picture(int w, int h, const std::function<Uint32(int, int)>& rgba) {
  Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = rgba(x, y);
  return s;
}

std::shared_ptr<eng::Sprite> SpriteOf(const std::shared_ptr<eng::Texture>& texture) {
  auto sprite = std::make_shared<eng::Sprite>();
  sprite->texture = texture;
  sprite->rect = {0, 0, texture->width(), texture->height()};
  return sprite;
}

eng::Node* WhiteQuad(eng::Node& parent, const char* name, eng::Vec2 size) {
  eng::Node* n = parent.AddChild(name);
  n->set_size(size);
  n->AddComponent<eng::Image>();
  return n;
}

class RenderTest : public ::testing::Test {
 protected:
  Harness h{200, 200};
  SDL_Surface* Shot() {
    const auto file = h.temp() / "shot.png";
    EXPECT_TRUE(h.app().Screenshot(file));
    SDL_Surface* s = IMG_Load(file.string().c_str());
    EXPECT_NE(s, nullptr);
    surfaces_.push_back(s);
    return s;
  }
  ~RenderTest() override {
    for (auto* s : surfaces_) SDL_FreeSurface(s);
  }
  std::vector<SDL_Surface*> surfaces_;
};

}  // namespace

TEST_F(RenderTest, AlphaMultipliesDownTheTree) {
  h.app().renderer().clear_color = {0, 0, 0, 1};
  eng::Node* outer = h.app().scene().root().AddChild("Outer");
  outer->set_size({200, 200});
  outer->AddComponent<eng::CanvasGroup>()->set_alpha(0.5f);
  eng::Node* inner = outer->AddChild("Inner");
  inner->set_size({200, 200});
  inner->AddComponent<eng::CanvasGroup>()->set_alpha(0.5f);
  eng::Node* quad = WhiteQuad(*inner, "Quad", {100, 100});
  quad->set_local_position({-50, 0});  // left half of the screen
  eng::Node* direct = WhiteQuad(*outer, "Direct", {100, 100});
  direct->set_local_position({50, 0});
  SDL_Surface* s = Shot();
  const Pixel quarter = PixelOf(s, 50, 100), half = PixelOf(s, 150, 100), outside = PixelOf(s, 100, 190);
  EXPECT_NEAR(quarter.r, 64, 3);
  EXPECT_NEAR(half.r, 128, 3);
  EXPECT_EQ(outside.r, 0);
}

TEST_F(RenderTest, RotationIsExactAboutTheViewAxisAndForeshortenedAboutTheOthers) {
  h.app().renderer().clear_color = {0, 0, 0, 1};
  eng::Node* bar = WhiteQuad(h.app().scene().root(), "Bar", {160, 20});
  bar->set_local_euler({0, 0, 90});
  SDL_Surface* s = Shot();
  EXPECT_GT(PixelOf(s, 100, 30).r, 200);   // now vertical
  EXPECT_EQ(PixelOf(s, 30, 100).r, 0);

  bar->set_local_euler({0, 60, 0});  // turned about the vertical axis: half as wide
  s = Shot();
  EXPECT_GT(PixelOf(s, 100 + 35, 100).r, 200);
  EXPECT_EQ(PixelOf(s, 100 + 45, 100).r, 0);
}

TEST_F(RenderTest, IdleFramesAreNotRedrawn) {
  WhiteQuad(h.app().scene().root(), "Quad", {10, 10});
  h.Frames(1);
  const auto drawn = h.app().renderer().frames_drawn();
  h.Frames(5);
  EXPECT_EQ(h.app().renderer().frames_drawn(), drawn);
  h.app().scene().root().Child(0)->set_local_position({5, 5});
  h.Frames(1);
  EXPECT_EQ(h.app().renderer().frames_drawn(), drawn + 1);
}

namespace {

// A headless screenshot, loaded back.
Surface HeadlessShot(Harness& h) {
  const auto file = h.temp() / "headless.png";
  if (!h.app().Screenshot(file)) return nullptr;
  return Surface(IMG_Load(file.string().c_str()));
}

}  // namespace

// Headless, the frame is the screen: it turns and grows past the start size with every resize, and
// the picture fills it from the centre to the corners, cleared where nothing is drawn.
TEST(HeadlessFrameTest, FollowsTheScreenThroughResizes) {
  Harness h{300, 200};
  h.app().renderer().clear_color = {0, 0, 1, 1};
  eng::Node& root = h.app().scene().root();
  WhiteQuad(root, "Centre", {10, 10});
  eng::Node* corner = WhiteQuad(root, "TopRight", {10, 10});
  const SDL_Point sizes[] = {{300, 200}, {200, 500}, {900, 700}, {120, 80}};
  for (const SDL_Point size : sizes) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    h.app().Resize(size.x, size.y);
    EXPECT_EQ(h.app().ScreenSize(), (eng::Vec2{static_cast<float>(size.x), static_cast<float>(size.y)}));
    corner->set_local_position({size.x / 2.0f - 5, size.y / 2.0f - 5});
    const Surface s = HeadlessShot(h);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, size.x);
    ASSERT_EQ(s->h, size.y);
    EXPECT_EQ(PixelOf(s.get(), size.x / 2, size.y / 2).r, 255);
    EXPECT_EQ(PixelOf(s.get(), size.x - 2, 1).r, 255) << "top right";
    const Pixel clear = PixelOf(s.get(), 1, size.y - 2);
    EXPECT_EQ((std::array{clear.r, clear.g, clear.b, clear.a}), (std::array{0, 0, 255, 255})) << "bottom left";
  }
}

TEST(HeadlessFrameTest, ResizesAreKeptWithinSaneBounds) {
  struct Case {
    SDL_Point asked, kept;
  };
  const Case cases[] = {
      {{20000, 100}, {300, 200}}, {{100, 16385}, {300, 200}},  // refused: the size stays
      {{0, -4}, {1, 1}},
      {{16384, 2}, {16384, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.asked.x << "x" << c.asked.y);
    Harness h{300, 200};
    h.app().Resize(c.asked.x, c.asked.y);
    EXPECT_EQ(h.app().ScreenSize(), (eng::Vec2{static_cast<float>(c.kept.x), static_cast<float>(c.kept.y)}));
    const Surface s = HeadlessShot(h);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, c.kept.x);
    EXPECT_EQ(s->h, c.kept.y);
  }
}

namespace {

// The quad's local point under a screen pixel's centre (the harness screen is 200x200).
eng::Vec2 LocalOfPixel(const eng::Node& quad, int x, int y) {
  return quad.LocalAffine().Inverse().Apply({x + 0.5f - 100, 100 - (y + 0.5f)});
}

struct Footprint {
  eng::Vec3 euler;
  float area;  // in pixels
};

}  // namespace

TEST_F(RenderTest, TurnedQuadsCoverExactlyTheirFootprintWithSmoothEdges) {
  h.app().renderer().clear_color = {0, 0, 0, 1};
  eng::Node* quad = WhiteQuad(h.app().scene().root(), "Quad", {60, 40});
  const Footprint cases[] = {
      {{0, 0, 0}, 2400}, {{0, 0, 30}, 2400}, {{0, 0, 90}, 2400}, {{0, 0, 137}, 2400},
      {{0, 60, 25}, 1200},  // turned about y as well: half as wide, then skewed by the view-axis turn
      {{0, 120, 10}, 1200},  // past edge-on: mirrored
  };
  for (const Footprint& f : cases) {
    SCOPED_TRACE(testing::Message() << "euler " << f.euler.x << "," << f.euler.y << "," << f.euler.z);
    quad->set_local_euler(f.euler);
    SDL_Surface* s = Shot();
    double covered = 0;
    int partial = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const int r = PixelOf(s, x, y).r;
        covered += r / 255.0;
        partial += r > 20 && r < 235;
        // How far the pixel centre lies inside the rectangle, in pixels or less (foreshortening
        // shrinks local units); 1.5 clears the smoothed edge.
        const eng::Vec2 l = LocalOfPixel(*quad, x, y);
        const float inside = std::min(30 - std::fabs(l.x), 20 - std::fabs(l.y)) * (f.euler.y ? 0.5f : 1.0f);
        if (inside > 1.5f) {
          ASSERT_GE(r, 250) << x << "," << y;
        } else if (inside < -1.5f) {
          ASSERT_EQ(r, 0) << x << "," << y;
        }
      }
    EXPECT_NEAR(covered, f.area, f.area * 0.01);
    const bool upright = std::fmod(f.euler.z, 90.0f) == 0;
    if (upright) EXPECT_EQ(partial, 0) << "whole pixels stay crisp";
    else EXPECT_GT(partial, 100) << "edges are smoothed";
  }
}

TEST_F(RenderTest, DownscaledPicturesAreFilteredWithoutAliasing) {
  h.app().renderer().clear_color = {0, 0, 0, 1};
  // One-pixel checks: point sampling (or plain bilinear at a whole ratio) shows black and white.
  auto texture = eng::Texture::Create(h.app().sdl_renderer(),
                                      *Picture(300, 300, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0x000000FFu; }));
  ASSERT_NE(texture, nullptr);
  eng::Node* quad = h.app().scene().root().AddChild("Quad");
  quad->AddComponent<eng::Image>()->set_sprite(SpriteOf(texture));
  for (const eng::Vec2 size : {eng::Vec2{100, 100}, eng::Vec2{150, 75}, eng::Vec2{171, 113}, eng::Vec2{120, 160}}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    quad->set_size(size);
    SDL_Surface* s = Shot();
    const int x0 = 100 - static_cast<int>(size.x / 2) + 2, y0 = 100 - static_cast<int>(size.y / 2) + 2;
    for (int y = y0; y < 200 - y0; ++y)
      for (int x = x0; x < 200 - x0; ++x) ASSERT_NEAR(PixelOf(s, x, y).r, 128, 12) << x << "," << y;
  }
}

TEST_F(RenderTest, TransparentTexelsLendNoColourToTheirNeighbours) {
  h.app().renderer().clear_color = {0, 0, 0, 1};
  // Invisible red beside opaque green, magnified so every pixel between them is filtered.
  auto texture = eng::Texture::Create(h.app().sdl_renderer(),
                                      *Picture(2, 1, [](int x, int) { return x ? 0x00FF00FFu : 0xFF000000u; }));
  ASSERT_NE(texture, nullptr);
  eng::Node* quad = h.app().scene().root().AddChild("Quad");
  quad->set_size({100, 50});
  quad->AddComponent<eng::Image>()->set_sprite(SpriteOf(texture));
  SDL_Surface* s = Shot();
  for (int x = 50; x < 150; ++x) ASSERT_LE(PixelOf(s, x, 100).r, 1) << x;
  EXPECT_NEAR(PixelOf(s, 100, 100).g, 128, 4) << "half covered in the middle";
  EXPECT_GE(PixelOf(s, 148, 100).g, 250);
}

TEST_F(RenderTest, TintAndGroupAlphaBlendByTheStraightAlphaFormula) {
  struct Case {
    Uint32 texel;  // 0xRRGGBBAA
    eng::Color tint;
    float group;
  };
  const Case cases[] = {
      {0xC8643280, {1, 0.5f, 1, 1}, 0.5f},
      {0xFFFFFFFF, {0.2f, 0.4f, 0.6f, 0.8f}, 1.0f},
      {0x10E0A0FF, {1, 1, 1, 1}, 0.3f},
      {0x3060A0FF, {1, 1, 1, 1}, 1.0f},
  };
  const float dst[3] = {20, 40, 60};
  h.app().renderer().clear_color = {dst[0] / 255, dst[1] / 255, dst[2] / 255, 1};
  eng::Node* group = h.app().scene().root().AddChild("Group");
  group->set_size({200, 200});
  auto* alpha = group->AddComponent<eng::CanvasGroup>();
  eng::Node* quad = group->AddChild("Quad");
  auto* image = quad->AddComponent<eng::Image>();
  for (const Case& c : cases) {
    Surface picture = Picture(40, 40, [&](int, int) { return c.texel; });
    // Made for the renderer, and adopted from a plain SDL texture (read back once).
    SDL_Texture* plain = SDL_CreateTextureFromSurface(h.app().sdl_renderer(), picture.get());
    SDL_SetTextureBlendMode(plain, SDL_BLENDMODE_BLEND);
    const std::shared_ptr<eng::Texture> textures[] = {eng::Texture::Create(h.app().sdl_renderer(), *picture),
                                                      std::make_shared<eng::Texture>(plain, 40, 40)};
    for (const auto& texture : textures) {
      ASSERT_NE(texture, nullptr);
      for (const float size : {40.0f, 57.0f}) {  // texel for pixel, and filtered
        SCOPED_TRACE(testing::Message() << std::hex << c.texel << (texture == textures[0] ? " made" : " adopted")
                                        << std::dec << " at " << size);
        quad->set_size({size, size});
        image->set_sprite(SpriteOf(texture));
        image->set_color(c.tint);
        alpha->set_alpha(c.group);
        SDL_Surface* s = Shot();
        const float a = ((c.texel & 255) / 255.0f) * c.tint.a * c.group;
        const float src[3] = {(c.texel >> 24) * c.tint.r, ((c.texel >> 16) & 255) * c.tint.g,
                              ((c.texel >> 8) & 255) * c.tint.b};
        const Pixel p = PixelOf(s, 100, 100);
        const int got[3] = {p.r, p.g, p.b};
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[ch], src[ch] * a + dst[ch] * (1 - a), 2) << "channel " << ch;
      }
    }
  }
}

TEST_F(RenderTest, NineSliceCellsMeetWithoutGapsOrOverlaps) {
  h.app().renderer().clear_color = {0, 0, 0, 1};
  auto texture = eng::Texture::Create(h.app().sdl_renderer(), *Picture(40, 40, [](int, int) { return 0xFFFFFFFFu; }));
  ASSERT_NE(texture, nullptr);
  auto sprite = SpriteOf(texture);
  for (float& b : sprite->border) b = 16;
  eng::Node* group = h.app().scene().root().AddChild("Group");
  group->set_size({200, 200});
  group->AddComponent<eng::CanvasGroup>()->set_alpha(0.5f);  // a pixel drawn twice shows as 191, a gap as 0
  eng::Node* panel = group->AddChild("Panel");
  panel->AddComponent<eng::Image>()->set_sprite(sprite);
  // 128 wide half a pixel off the centre puts the inner cell edges exactly on pixel centres.
  for (const eng::Vec2 size : {eng::Vec2{128, 96}, eng::Vec2{121.3f, 83.7f}})
    for (const float angle : {0.0f, 20.0f, 71.0f})
      for (const eng::Vec3 at : {eng::Vec3{0.5f, 0.5f}, eng::Vec3{0.37f, -0.2f}}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << " angle " << angle << " at " << at.x);
        panel->set_size(size);
        panel->set_local_euler({0, 0, angle});
        panel->set_local_position(at);
        SDL_Surface* s = Shot();
        int checked = 0;
        for (int y = 0; y < 200; ++y)
          for (int x = 0; x < 200; ++x) {
            const eng::Vec2 l = LocalOfPixel(*panel, x, y);
            if (std::min(size.x / 2 - std::fabs(l.x), size.y / 2 - std::fabs(l.y)) < 1.5f) continue;
            ASSERT_NEAR(PixelOf(s, x, y).r, 128, 1) << x << "," << y;
            ++checked;
          }
        EXPECT_GT(checked, 8000);
      }
}

TEST_F(RenderTest, RectMasksClipTurnedContentToTheirBounds) {
  h.app().renderer().clear_color = {0, 0, 0, 1};
  eng::Node* mask = h.app().scene().root().AddChild("Mask");
  mask->set_size({100, 60});
  mask->AddComponent<eng::RectMask>();
  WhiteQuad(*mask, "Content", {300, 300})->set_local_euler({0, 0, 45});
  SDL_Surface* s = Shot();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inside = x >= 50 && x < 150 && y >= 70 && y < 130;
      ASSERT_EQ(PixelOf(s, x, y).r, inside ? 255 : 0) << x << "," << y;
    }
}

// The compositor splits a large frame into strips drawn on several threads, with kernels of
// plain C++, SSE2 or AVX2: the picture must not depend on how many threads nor on the kernel.
// Pixman draws the same quads through its own compositing, nearly alike.
TEST(SoftRasterTest, ThreadsAndKernelsDoNotChangeThePicture) {
  std::mt19937 random(7);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  eng::SoftImage picture(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) picture.row(y)[x] = (x * 4) << 16 | (y * 5) << 8 | 0xFF0000C0u;
  eng::SoftMips mips(std::move(picture));
  // The same texels without their transparency, read from a surface so that the picture knows
  // it is opaque (the compositor then writes its samples without reading the frame).
  SDL_Surface* solid = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(solid, nullptr);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      static_cast<Uint32*>(solid->pixels)[y * solid->pitch / 4 + x] = 0xFF000000u | (x * 4) << 16 | (y * 5) << 8 | 0xC0u;
  eng::SoftMips opaqueMips(eng::SoftImage::FromSurface(*solid));
  SDL_FreeSurface(solid);
  ASSERT_TRUE(opaqueMips.Level(0).opaque());
  std::vector<eng::SoftQuad> quads;
  for (int i = 0; i < 120; ++i) {
    // Every fifth quad upright at its own size on whole pixels, every fifth upright enlarged; the
    // next twenty upright and shrunk (up to two texels a pixel, partly off the frame's edge); the
    // last twenty of the opaque picture, untinted, upright or turned.
    const bool shrunk = i >= 80 && i < 100, solidQuad = i >= 100;
    const float angle = i % 5 < 2 || shrunk ? 0.0f : uniform(-3.2f, 3.2f);
    const float scale = shrunk ? uniform(0.45f, 1.0f) : i % 5 == 0 ? 1.0f : i % 5 == 1 ? uniform(1.2f, 3.0f) : uniform(0.3f, 4.0f);
    const float x = i % 5 == 0 ? std::round(uniform(0, 640)) : uniform(0, 640);
    const float y = i % 5 == 0 ? std::round(uniform(0, 720)) : uniform(0, 720);
    eng::SoftQuad q;
    q.to_screen = {std::cos(angle) * scale, std::sin(angle) * scale, x, std::sin(angle) * scale, -std::cos(angle) * scale, y};
    q.whole = {-32, -24, 64, 48};
    q.texture = solidQuad ? &opaqueMips : i % 3 ? &mips : nullptr;
    q.src = {0, 0, 64, 48};
    q.tint = {uniform(0, 1), uniform(0, 1), uniform(0, 1), uniform(0.2f, 1)};
    if (solidQuad) q.tint = eng::Color::White();
    q.clip = i % 4 ? SDL_Rect{0, 0, 1 << 20, 1 << 20} : SDL_Rect{100, 150, 300, 250};
    quads.push_back(q);
  }
  auto draw = [&](int threads, eng::SoftKernel kernel) {
    eng::SoftRaster raster(threads, kernel);
    std::vector<Uint32> frame(640 * 720);
    raster.Begin(640, 720, 0xFF102030u);
    for (const auto& q : quads) raster.Add(q);
    raster.Finish(frame.data(), 640 * 4);
    return frame;
  };
  const auto alone = draw(1, eng::SoftKernel::Plain);
  EXPECT_NE(std::count(alone.begin(), alone.end(), 0xFF102030u), static_cast<long>(alone.size())) << "quads were drawn";
  EXPECT_EQ(draw(4, eng::SoftKernel::Plain), alone);
  for (const eng::SoftKernel kernel : {eng::SoftKernel::Sse2, eng::SoftKernel::Avx2, eng::SoftKernel::Avx512, eng::SoftKernel::Best}) {
    SCOPED_TRACE(static_cast<int>(kernel));
    if (eng::SoftRaster::Available(kernel) != kernel && kernel != eng::SoftKernel::Best) continue;  // the CPU lacks it
    EXPECT_EQ(draw(1, kernel), alone);
    EXPECT_EQ(draw(4, kernel), alone);
  }
  const auto pixman = draw(4, eng::SoftKernel::Pixman);
  ASSERT_EQ(pixman.size(), alone.size());
  long apart = 0;
  for (size_t k = 0; k < alone.size(); ++k) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
      most = std::max(most, std::abs(static_cast<int>((alone[k] >> shift) & 255) - static_cast<int>((pixman[k] >> shift) & 255)));
    apart += most > 24;
  }
  EXPECT_LT(apart, static_cast<long>(alone.size()) / 50) << "pixman's picture should differ only along edges";
}

// A card-like picture read from a surface: opaque inside, a transparent corner of `corner`
// texels cut off each corner, and `border` fully transparent texels all round.
eng::SoftMips CardPicture(int w, int h, int corner, int border, uint32_t rgb) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = std::min(x, w - 1 - x) - border, dy = std::min(y, h - 1 - y) - border;
      const bool inside = dx >= 0 && dy >= 0 && dx + dy >= corner;
      static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] = inside ? 0xFF000000u | rgb : 0x00000000u;
    }
  eng::SoftMips mips(eng::SoftImage::FromSurface(*surface));
  SDL_FreeSurface(surface);
  return mips;
}

// Quads hidden under the opaque middle of later ones are not drawn, and nothing else is lost:
// wherever a covering card is transparent (its border, its cut corners) or only partly opaque
// (where its samples blend into them), what lies under it still shows; the picture has the same
// bytes as with every quad drawn, with each kernel.
TEST(SoftRasterTest, QuadsHiddenUnderOpaqueOnesAreSkippedWithoutChangingThePicture) {
  eng::SoftMips red = CardPicture(60, 90, 8, 0, 0xE02020), white = CardPicture(60, 90, 8, 3, 0xF0F0F0);
  struct Case {
    const char* what;
    float scale;  // pixels per texel
    float dx, dy;  // the covering card's offset from the covered one, in pixels
  };
  const Case cases[] = {
      {"a stack, at the picture's size", 1, 0, 0},   {"a stack, shrunk", 0.8f, 0, 0},
      {"a stack, enlarged", 1.7f, 0.3f, 0.6f},        {"a column, each card lower", 1, 0, 21},
      {"a column, shrunk, off whole pixels", 0.93f, 0.4f, 17.5f}, {"a fan, each card to the right", 1.2f, 13, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<eng::SoftQuad> quads;
    for (int k = 0; k < 6; ++k) {
      eng::SoftQuad q;
      q.to_screen = {c.scale, 0, 40 + c.dx * k, 0, -c.scale, 30 + c.dy * k + 90 * c.scale};
      q.whole = {0, 0, 60, 90};
      q.texture = k % 2 ? &white : &red;
      q.src = {0, 0, 60, 90};
      q.clip = {0, 0, 1 << 20, 1 << 20};
      quads.push_back(q);
    }
    auto draw = [&](eng::SoftKernel kernel, bool skip) {
      eng::SoftRaster raster(2, kernel);
      raster.SkipHidden(skip);
      std::vector<Uint32> frame(320 * 320);
      raster.Begin(320, 320, 0xFF102030u);
      for (const auto& q : quads) raster.Add(q);
      raster.Finish(frame.data(), 320 * 4);
      return frame;
    };
    for (const eng::SoftKernel kernel : {eng::SoftKernel::Best, eng::SoftKernel::Plain})
      EXPECT_EQ(draw(kernel, true), draw(kernel, false)) << static_cast<int>(kernel);
  }
}

// A picture kept only from a coarser level (half size) still draws whole when it is drawn
// larger than that level: each quarter of the picture lands in its own quarter of the quad.
TEST(SoftRasterTest, APictureKeptAtACoarserLevelDrawsWholeWhenEnlarged) {
  constexpr uint32_t kQuarters[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFFFFu}};
  eng::SoftImage half(32, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) half.row(y)[x] = kQuarters[y / 12][x / 16];
  eng::SoftMips mips(std::move(half), 1, 64, 48);
  eng::SoftQuad q;
  q.to_screen = {2, 0, 64, 0, -2, 48};  // the 64 x 48 picture drawn twice its size
  q.whole = {-32, -24, 64, 48};
  q.texture = &mips;
  q.src = {0, 0, 64, 48};
  q.tint = {1, 1, 1, 1};
  q.clip = SDL_Rect{0, 0, 1 << 20, 1 << 20};
  eng::SoftRaster raster(1);
  std::vector<Uint32> frame(128 * 96);
  raster.Begin(128, 96, 0xFF000000u);
  raster.Add(q);
  raster.Finish(frame.data(), 128 * 4);
  for (int qy = 0; qy < 2; ++qy)
    for (int qx = 0; qx < 2; ++qx) EXPECT_EQ(frame[(24 + qy * 48) * 128 + 32 + qx * 64], kQuarters[qy][qx]) << qx << "," << qy;
}

// Nine-slice borders come from asset files: one past the sprite's side draws as one at its side,
// one below zero or not a number as none.
TEST_F(RenderTest, NineSliceBordersBeyondTheSpriteDrawAsTheNearestSane) {
  h.app().renderer().clear_color = {0, 0, 0, 1};
  auto texture = eng::Texture::Create(h.app().sdl_renderer(), *Picture(40, 40, [](int x, int y) {
    return static_cast<Uint32>(x * 6) << 24 | static_cast<Uint32>(y * 6) << 16 | 0x80FFu;
  }));
  ASSERT_NE(texture, nullptr);
  eng::Node* panel = h.app().scene().root().AddChild("Panel");
  panel->set_size({150, 120});
  auto* image = panel->AddComponent<eng::Image>();
  auto pixelsWith = [&](float border) {
    auto sprite = SpriteOf(texture);
    for (float& b : sprite->border) b = border;
    image->set_sprite(sprite);
    SDL_Surface* s = Shot();
    std::vector<Uint32> pixels;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) pixels.push_back(static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x]);
    return pixels;
  };
  const struct {
    float border, drawnAs;
  } cases[] = {{1e30f, 40}, {INFINITY, 40}, {41, 40}, {-5, 0}, {NAN, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.border);
    EXPECT_EQ(pixelsWith(c.border), pixelsWith(c.drawnAs));
  }
}

// Text wider than the compositor's sampling range (a 1,400-letter word) draws, from its middle.
TEST_F(RenderTest, AWordOfThousandsOfLettersIsDrawn) {
  h.app().renderer().clear_color = {0, 0, 0, 1};
  eng::Node* label = h.app().scene().root().AddChild("Label");
  label->set_size({200, 60});
  auto* text = label->AddComponent<eng::Text>();
  text->set_wrap(false);
  text->set_font_size(40);
  text->set_text(std::string(1400, 'W'));
  SDL_Surface* s = Shot();
  int lit = 0;
  for (int x = 0; x < 200; ++x) lit += PixelOf(s, x, 100).r > 128;
  EXPECT_GT(lit, 20);
}

// A screenshot is written whole or reported failed, with the reason: a full disk is no success.
TEST_F(RenderTest, AScreenshotThatCannotBeWrittenWholeFailsWithTheReason) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  WhiteQuad(h.app().scene().root(), "Quad", {50, 50});
  eng::LogCapture log;
  EXPECT_FALSE(h.app().Screenshot("/dev/full"));
  EXPECT_TRUE(log.Contains("screenshot failed for /dev/full: No space left on device"));
  EXPECT_FALSE(h.app().Screenshot(h.temp() / "missing" / "shot.png"));
  EXPECT_TRUE(log.Contains("No such file or directory"));
  EXPECT_TRUE(h.app().Screenshot(h.temp() / "shot.png"));
}

// A picture wider than the 16.16 sampling positions reach is sampled from a coarser level that
// fits, and one without such a level is not drawn; neither reads outside its texels.
TEST(SoftRasterTest, PicturesWiderThanTheSamplingRangeDrawFromALevelWithinIt) {
  constexpr uint32_t kLeft = 0xFFFF0000u, kRight = 0xFF0000FFu, kClear = 0xFF000000u;
  const struct {
    int width, height;
    bool drawn;
  } cases[] = {{40000, 16, true}, {40000, 2, false}, {16384, 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    eng::SoftImage picture(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) picture.row(y)[x] = x < c.width / 2 ? kLeft : kRight;
    eng::SoftMips mips(std::move(picture));
    // Drawn at its own size, the frame showing 50 texels either side of the middle.
    eng::SoftQuad q;
    q.to_screen = {1, 0, 50, 0, -1, 0};
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    q.whole = {-w / 2, -h, w, h};
    q.texture = &mips;
    q.src = {0, 0, c.width, c.height};
    q.tint = {1, 1, 1, 1};
    q.clip = SDL_Rect{0, 0, 1 << 20, 1 << 20};
    eng::SoftRaster raster(1);
    std::vector<Uint32> frame(100 * 2);
    raster.Begin(100, 2, kClear);
    raster.Add(q);
    raster.Finish(frame.data(), 100 * 4);
    EXPECT_EQ(frame[100 + 10], c.drawn ? kLeft : kClear);
    EXPECT_EQ(frame[100 + 90], c.drawn ? kRight : kClear);
  }
}
