// Frames of the real game scene at 1080x1920 on the software renderer: one during the animated
// deal, and one of the table at rest.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "data/data_dir.h"
#include "data/data_manager.h"
#include "engine/app.h"
#include "engine/assets.h"
#include "engine/pref_store.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "flow/game_scene.h"

namespace {

struct GameBench {
  std::filesystem::path dir;
  std::unique_ptr<eng::PrefStore> store;
  std::unique_ptr<eng::App> app;
  std::unique_ptr<eng::Assets> assets;
  std::unique_ptr<GameScene> scene;

  GameBench() {
    dir = std::filesystem::temp_directory_path() / ("marrowfin-bench-" + std::to_string(std::random_device{}()));
    store = eng::PrefStore::Open(dir / "prefs.db");
    DataManager::UseStore(store.get());
    eng::AppConfig c;
    c.width = 1080;
    c.height = 1920;
    c.headless = true;
    c.fixed_step = 1.0f / 60;
    app = std::make_unique<eng::App>(c);
    app->AddFrameEndHook([this] { store->EndFrame(); });
    assets = std::make_unique<eng::Assets>(*eng::Assets::FindFolder(""), app->sdl_renderer());
    scene = std::make_unique<GameScene>(*app, *assets, DataManager::Instance(), nullptr, GameSceneOptions{});
    for (int i = 0; i < 240 && !scene->game().CanPlay(); ++i) app->Frame();
  }
  ~GameBench() {
    scene.reset();
    assets.reset();
    app.reset();
    DataManager::UseStore(nullptr);
    store.reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_DealFrame(benchmark::State& state) {
  GameBench b;
  for (auto _ : state) {
    if (!b.scene->controller().IsState(GameState::InitSendCardState)) {
      state.PauseTiming();
      b.scene->controller().NewRandomGame();
      state.ResumeTiming();
    }
    b.app->Frame();
  }
}
BENCHMARK(BM_DealFrame)->Unit(benchmark::kMillisecond);

void BM_IdleGameFrame(benchmark::State& state) {
  GameBench b;
  for (int i = 0; i < 600 && !b.scene->game().CanPlay(); ++i) b.app->Frame();
  for (int i = 0; i < 30; ++i) b.app->Frame();
  for (auto _ : state) b.app->Frame();
}
BENCHMARK(BM_IdleGameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
