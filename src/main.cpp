#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "data/data_dir.h"
#include "data/data_manager.h"
#include "engine/app.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "engine/scene.h"
#include "engine/wake.h"
#include "flow/game.h"
#include "flow/game_scene.h"
#include "flow/loading_scene.h"
#include "flow/game_script_host.h"
#include "platform/diagnostics_overlay.h"
#include "platform/launch_options.h"
#include "platform/window_icon.h"
#include "platform/script_runner.h"
#include "platform/window_memory.h"
#include "platform/system_locale.h"

namespace {

eng::AppConfig ConfigFor(const LaunchOptions& o) {
  eng::AppConfig config;
  config.width = o.width;
  config.height = o.height;
  config.headless = o.headless;
  // Below this the six columns and the bars no longer fit readably.
  config.min_width = 280;
  config.min_height = 280;
  config.title = "Marrowfin Spider";
  // Headless runs step exactly 1/60 s a frame, so a run repeats exactly.
  if (o.headless) config.fixed_step = 1.0f / 60.0f;
  return config;
}

const auto kProcessStart = std::chrono::steady_clock::now();

double MsSinceStart() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count();
}

// Logs, once each, how long the process took to draw the dealt table (its deal or restore
// animation starting) and to show a table the player can play on.
class StartupReport {
 public:
  // Frames are not paced until the dealt table shows: each start-up step waits a frame.
  explicit StartupReport(eng::App& app) : app_(app) { app_.SetUnpaced(true); }
  void AfterFrame(const GameScene& scene) {
    if (!shown_ && scene.game().Playing()) {
      shown_ = Report("first frame of the dealt table after ");
      app_.SetUnpaced(false);
    }
    if (!playable_ && scene.game().CanPlay()) {
      playable_ = Report("first playable frame after ");
      ReturnFreedMemory();
    }
  }

 private:
  // The start-up decodes its pictures on threads of their own, whose heaps keep the freed
  // decoding buffers; they go back to the system once the table is up.
  static void ReturnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
  }
  static bool Report(const std::string& what) {
    eng::LogInfo(what + std::to_string(MsSinceStart()) + " ms");
    return true;
  }
  eng::App& app_;
  bool shown_ = false;
  bool playable_ = false;
};

// Plays frames until the player quits, or runs the script and then quits.
void RunGame(eng::App& app, GameScene& scene, const LaunchOptions& o) {
  StartupReport report(app);
  // A counted run plays exactly its frames at the frame rate: sleeping would stretch it.
  app.SetSleepAllowed(!o.frames);
  if (o.script.empty()) {
    for (long n = 0; !app.quit_requested() && (!o.frames || n < *o.frames); ++n) {
      app.Frame();
      report.AfterFrame(scene);
    }
    return;
  }
  std::ifstream file;
  if (o.script != "-") {
    file.open(o.script);
    if (!file) {
      eng::LogError("cannot read the script " + o.script);
      return;
    }
  }
  std::istream& in = o.script == "-" ? std::cin : file;
  GameScriptHost host(app, scene);
  ScriptRunner runner(host, in, std::cout, o.script == "-");
  while (!app.quit_requested() && !runner.finished()) {
    runner.Tick(app.clock().delta(), o.headless);
    if (app.quit_requested()) break;
    runner.AskForFrames();
    app.Frame();
    report.AfterFrame(scene);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedOptions parsed = ParseLaunchOptions({argv + 1, argv + argc});
  if (parsed.help) {
    std::fputs(LaunchHelp().c_str(), stdout);
    return 0;
  }
  if (parsed.version) {
    std::fputs(LaunchVersion().c_str(), stdout);
    return 0;
  }
  if (!parsed.options) {
    std::fprintf(stderr, "marrowfin: %s\n%s", parsed.error.c_str(), LaunchUsage().c_str());
    return 2;
  }
  const LaunchOptions& o = *parsed.options;
  if (!o.language.empty() && !NamesAShippedLanguage(o.language))
    std::fprintf(stderr, "marrowfin: --lang %s names no language the game has; playing in English\n", o.language.c_str());
  if (o.seed) eng::Random::Global().Seed(*o.seed);

  std::string error;
  std::optional<OpenedDataDir> data = OpenDataDir(o.data_dir, error);
  if (!data) {
    std::fprintf(stderr, "marrowfin: %s\n", error.c_str());
    return 1;
  }
  DataManager::UseStore(data->store.get());

  eng::AppConfig config = ConfigFor(o);
  if (!o.size_given) ApplyStoredWindowSize(config, DataManager::Instance());
  eng::App app(config);
  if (!app.ok()) return 1;
  if (!o.size_given) RestoreWindowPlace(app, DataManager::Instance());
  app.AddFrameEndHook([store = data->store.get()] { store->EndFrame(); });
  const auto folder = eng::Assets::FindFolder(o.assets_dir);
  if (!folder) {
    std::fprintf(stderr, "marrowfin: no asset folder found (try --assets DIR)\n");
    return 1;
  }
  eng::Assets assets(*folder, app.sdl_renderer());
  if (SDL_Window* window = app.window()) SetWindowIcon(*window, assets);
  // The start picture is the first frame; the game scene is built beneath it.
  LoadingScene* loading = LoadingScene::Create(app.scene().root(), assets);
  app.Frame();
  eng::LogInfo("start picture shown after " + std::to_string(MsSinceStart()) + " ms");
  eng::Audio audio;
  audio.Open();
  // The device closes after a quiet spell, so an idle game has no audio thread waking.
  app.AddFrameEndHook([&audio, &app] {
    audio.Tick(app.clock().delta());
    // A loop asleep at rest wakes once more to close it.
    if (const auto closeIn = audio.idle_close_in()) eng::WakeIn(*closeIn);
  });
  // A press may end in a tap's sound: an idle-closed device opens while the finger is down.
  app.on_event = [&audio](const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) audio.Prepare();
  };
  bool screenshotFailed = false;
  {
    GameScene scene(app, assets, DataManager::Instance(), &audio,
                    GameSceneOptions{o.language, data->dir / "files", nullptr, loading->picture()});
    if (o.deal) scene.game().SetNextDealNumber(*o.deal);
    // F3 shows the frame time and the latest log lines; every other key goes to the game.
    eng::Handle<DiagnosticsOverlay> diagnostics(DiagnosticsOverlay::Create(app.scene().root()));
    app.on_key = [diagnostics, game = app.on_key](const SDL_KeyboardEvent& e) {
      DiagnosticsOverlay* overlay = diagnostics.Get();
      if ((!overlay || !overlay->OnKey(e)) && game) game(e);
    };
    RunGame(app, scene, o);
    // A screenshot that was not written fails the run, after the game has been put away as usual.
    screenshotFailed = !o.screenshot.empty() && !app.Screenshot(o.screenshot);
    app.scene().BroadcastQuit();
    RememberWindowPlace(app, DataManager::Instance());
    data->store->Flush();
  }
  DataManager::UseStore(nullptr);
  if (screenshotFailed) {
    std::fprintf(stderr, "marrowfin: the screenshot %s could not be written\n", o.screenshot.c_str());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  eng::LogInfo("peak resident memory " + std::to_string(usage.ru_maxrss / 1024) + " MiB");
  return 0;
}
