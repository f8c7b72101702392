#include <cstring>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "support/harness.h"

using testing_support::Harness;

namespace {

struct Pixel {
  int r, g, b, a;
};

// Reads one pixel of a PNG written by the renderer (x right, y down).
Pixel PixelOf(SDL_Surface* s, int x, int y) {
  Uint32 value = 0;
  std::memcpy(&value, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
              s->format->BytesPerPixel);
  Uint8 r, g, b, a;
  SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
  return {r, g, b, a};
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
