#pragma once
// The real game scene at 1080x1920 on the software renderer, with a store in a folder of its
// own, dealt and ready to play; a second launch, so that no tutorial or panel is built yet.
#include <filesystem>
#include <memory>
#include <random>

#include "data/data_manager.h"
#include "engine/app.h"
#include "engine/assets.h"
#include "engine/pref_store.h"
#include "flow/game.h"
#include "flow/game_scene.h"

// A headless 1080x1920 screen stepped by exact 1/60 s frames.
inline eng::AppConfig BenchScreen() {
  eng::AppConfig c;
  c.width = 1080;
  c.height = 1920;
  c.headless = true;
  c.fixed_step = 1.0f / 60;
  return c;
}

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
    DataManager::Instance().SetLaunchCount(1);
    app = std::make_unique<eng::App>(BenchScreen());
    app->AddFrameEndHook([this] { store->EndFrame(); });
    assets = std::make_unique<eng::Assets>(*eng::Assets::FindFolder(""), app->sdl_renderer());
    scene = std::make_unique<GameScene>(*app, *assets, DataManager::Instance(), nullptr, GameSceneOptions{"", dir / "files"});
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
  GameBench(const GameBench&) = delete;
  GameBench& operator=(const GameBench&) = delete;
};
