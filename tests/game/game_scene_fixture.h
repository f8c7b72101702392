#pragma once
// The whole game scene, headless, on the built asset folder and a store in a temporary data
// folder, driven as the scripted mode drives it: presses on named buttons through the real
// pointer path, keys, and the state as JSON. Restart() takes the scene and the store down and
// opens both again on the same folder, as the next launch would.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "data/data_dir.h"
#include "data/data_manager.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/pref_store.h"
#include "engine/scene.h"
#include "platform/reward_video.h"
#include "flow/game_scene.h"
#include "flow/game_script_host.h"
#include "support/harness.h"

class GameSceneFixture {
 public:
  explicit GameSceneFixture(int width = 540, int height = 960, std::string language = "en")
      : h(width, height), language_(std::move(language)) {
    h.app().AddFrameEndHook([this] {
      if (data) data->store->EndFrame();
    });
    Open();
  }
  ~GameSceneFixture() { Close(); }
  GameSceneFixture(const GameSceneFixture&) = delete;
  GameSceneFixture& operator=(const GameSceneFixture&) = delete;

  void Restart() {
    Close();
    Open();
  }
  // Frames until the start-up is over (the first launch's tutorial is then open).
  void Start() { h.Frames(90); }
  // Start() and closes the first launch's tutorial.
  void StartPlaying() {
    Start();
    Press("CloseButton");
    h.Frames(40);
  }
  // A press and release on the named button or switch, as the scripted mode's `button`;
  // false when none can be pressed.
  bool Press(const std::string& name) {
    const auto at = host->ButtonCenter(name);
    if (!at) return false;
    host->PointerDown(at->first, at->second);
    host->PointerUp(at->first, at->second);
    h.Frames(1);
    return true;
  }
  // Press, then frames for the panel animations to end.
  bool PressAndSettle(const std::string& name) {
    const bool pressed = Press(name);
    h.Frames(30);
    return pressed;
  }
  nlohmann::json State() const { return host->State(); }
  DataManager& Data() { return DataManager::Instance(); }
  UIManager& UI() { return scene->ui(); }

  testing_support::Harness h;
  eng::Audio audio;
  std::optional<OpenedDataDir> data;
  std::unique_ptr<eng::Assets> assets;
  std::unique_ptr<GameScene> scene;
  std::unique_ptr<GameScriptHost> host;
  // The rewarded videos the next Open gives the scene; none: none.
  RewardVideo* rewardVideo = nullptr;
  // The picture chooser the next Open gives the scene; none: the scene's own.
  Gallery* gallery = nullptr;

 private:
  std::string language_;

  void Open() {
    std::string error;
    data = OpenDataDir((h.temp() / "data").string(), error);
    DataManager::UseStore(data ? data->store.get() : nullptr);
    assets = std::make_unique<eng::Assets>(testing_support::BuiltAssets(), h.app().sdl_renderer());
    if (!audio.is_open()) audio.Open();
    scene = std::make_unique<GameScene>(h.app(), *assets, DataManager::Instance(), &audio,
                                        GameSceneOptions{language_, h.temp() / "data" / "files", rewardVideo, nullptr, gallery});
    host = std::make_unique<GameScriptHost>(h.app(), *scene);
  }
  void Close() {
    host.reset();
    if (scene) h.app().scene().BroadcastQuit();
    scene.reset();
    if (data) data->store->Flush();
    DataManager::UseStore(nullptr);
    data.reset();
  }
};

// Frames until `done` holds; worker threads answer in their own time, so the wait counts frames,
// never milliseconds. False after `limit` frames.
template <typename F>
bool FramesUntil(GameSceneFixture& f, F done, int limit = 3000) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    f.h.Frames(1);
  }
  return done();
}
