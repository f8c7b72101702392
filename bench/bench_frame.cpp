// One full frame and one idle frame of 60 card-sized, textured, rotated, alpha-blended sprites at
// 1080x1920 on the software renderer, each full frame with every kernel of the compositor (ours
// in plain C++, SSE2 and AVX2, and pixman's) so that one run compares them.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/app.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/soft_raster.h"
#include "engine/texture.h"
#include "game_bench.h"

namespace {

// The surface is only a staging buffer: its pixels are copied into the texture, so it is freed
// before the sprite is returned. The texture's size and the sprite's rect repeat the surface's
// 256x352, and the three have to stay equal for the sprite to cover the whole picture.
std::shared_ptr<eng::Sprite> MakeCardSprite(SDL_Renderer* r) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 352, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 250, 250, 245, 255));
  SDL_Rect band{0, 0, 256, 60};
  SDL_FillRect(s, &band, SDL_MapRGBA(s->format, 200, 30, 40, 255));
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  auto sprite = std::make_shared<eng::Sprite>();
  sprite->texture = std::make_shared<eng::Texture>(t, 256, 352);
  sprite->rect = {0, 0, 256, 352};
  SDL_FreeSurface(s);
  return sprite;
}

struct CardScene {
  std::unique_ptr<eng::App> app;
  std::vector<eng::Node*> cards;
  // The kernel is chosen before the first frame, so everything the scene draws goes through it.
  explicit CardScene(eng::SoftKernel kernel = eng::SoftKernel::Best) {
    app = std::make_unique<eng::App>(BenchScreen());
    app->renderer().UseSoftKernel(kernel);
    auto sprite = MakeCardSprite(app->sdl_renderer());
    eng::Node* table = app->scene().root().AddChild("Table");
    table->set_size({1080, 1920});
    for (int i = 0; i < 60; ++i) {
      eng::Node* n = table->AddChild("Card");
      n->set_size({170, 232});
      // Six columns by ten rows, the row coming from integer division: card 7 is column 1, row 1,
      // at (-270, 650). Columns 180 apart leave gaps of 10 between the upright cards, while rows
      // 150 apart overlap cards 232 high by 82, so blending also falls on other cards.
      n->set_local_position({-450.0f + (i % 6) * 180.0f, 800.0f - (i / 6) * 150.0f});
      // Tilts run from -15 to 14 degrees; card 5 gets 35 % 30 - 15 = -10.
      n->set_local_euler({0, 0, static_cast<float>((i * 7) % 30 - 15)});
      n->AddComponent<eng::Image>()->set_sprite(sprite);
      // Five opacities in turn, 0.6 to 1.0 in steps of 0.1.
      n->AddComponent<eng::CanvasGroup>()->set_alpha(0.6f + 0.4f * (i % 5) / 4.0f);
      cards.push_back(n);
    }
    // Draws once here so that the first frame's work stays out of the timed loops.
    app->Frame();
  }
};

template <eng::SoftKernel kKernel>
void BM_FullFrame(benchmark::State& state) {
  CardScene s(kKernel);
  // When another kernel would stand in, the row is reported as an error and its loop runs no
  // iterations, so no time appears under the wrong kernel's name.
  if (eng::SoftRaster::Available(kKernel) != kKernel) state.SkipWithError("this CPU lacks the kernel");
  int i = 0;
  for (auto _ : state) {
    // One card changes per frame. A card's turn comes every 60 frames with an angle 60 degrees
    // further on, so no frame finds the scene unchanged.
    s.cards[i % 60]->set_local_euler({0, 0, static_cast<float>(i % 360)});
    s.app->Frame();
    ++i;
  }
}
BENCHMARK_TEMPLATE(BM_FullFrame, eng::SoftKernel::Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FullFrame, eng::SoftKernel::Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FullFrame, eng::SoftKernel::Plain)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FullFrame, eng::SoftKernel::Pixman)->Unit(benchmark::kMillisecond);

void BM_IdleFrame(benchmark::State& state) {
  CardScene s;
  for (auto _ : state) s.app->Frame();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

// The table at rest: the same cards, none rotated.
template <eng::SoftKernel kKernel>
void BM_FullFrameUpright(benchmark::State& state) {
  CardScene s(kKernel);
  for (auto* c : s.cards) c->set_local_euler({});
  int i = 0;
  for (auto _ : state) {
    // Each frame shifts one card by half a unit, which keeps the scene changing without tilting
    // anything.
    s.cards[i % 60]->set_local_position(s.cards[i % 60]->local_position() + eng::Vec3{0.5f, 0, 0});
    s.app->Frame();
    ++i;
  }
}
BENCHMARK_TEMPLATE(BM_FullFrameUpright, eng::SoftKernel::Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FullFrameUpright, eng::SoftKernel::Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FullFrameUpright, eng::SoftKernel::Plain)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FullFrameUpright, eng::SoftKernel::Pixman)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
