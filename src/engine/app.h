#pragma once
// The app and its frame loop: SDL start-up, the window (or, headless, a frame in memory of the
// screen's size), the scene with its three passes, input, tweens, tasks, background and foreground,
// quit, the back key, the frame-rate limit and screenshots. One App per process run.
#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/math.h"
#include "engine/surface.h"
#include "engine/wake.h"
#include "engine/window_fullscreen.h"

namespace eng {

class FontLibrary;
class Input;
class Renderer;
class Scene;
class TaskRunner;
class TweenManager;

struct AppConfig {
  std::string title = "Marrowfin";
  int width = 540, height = 960;   // window points (headless: pixels, 1 to 16384 a side)
  bool headless = false;           // dummy video driver, software renderer, frames kept in memory
  float fixed_step = 0;            // > 0: every frame lasts exactly this long
  int target_fps = 60;
  // The smallest window the player may make (0: none); headless screens are not held to it.
  int min_width = 0, min_height = 0;
  bool vsync = true;
};

class App {
 public:
  // Starts SDL and opens the window (headless: a software renderer that only makes textures, the
  // frames being composited in memory); on failure ok() is false and the reason is logged.
  explicit App(AppConfig config);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  bool ok() const { return ok_; }
  Scene& scene() { return *scene_; }
  Input& input() { return *input_; }
  Renderer& renderer() { return *renderer_; }
  TweenManager& tweens() { return *tweens_; }
  TaskRunner& tasks() { return *tasks_; }
  Clock& clock() { return clock_; }
  SDL_Renderer* sdl_renderer() const { return sdl_renderer_; }
  SDL_Window* window() const { return window_; }
  const AppConfig& config() const { return config_; }

  // Screen size in pixels (high-DPI aware).
  Vec2 ScreenSize() const;
  bool in_background() const { return background_; }
  bool quit_requested() const { return quit_; }
  void Quit() { quit_ = true; }
  // Frames per second the loop aims at; the loop drops to 1 while in the background.
  void SetTargetFrameRate(int fps) { config_.target_fps = fps; }
  int target_frame_rate() const { return config_.target_fps; }
  // While on, frames follow each other without waiting for the frame rate (start-up, whose steps
  // each wait a frame, shows the table sooner); the background still drops to 1 fps.
  void SetUnpaced(bool on) { unpaced_ = on; }
  // A window's loop sleeps between frames while nothing can change the picture: no tween, task
  // or pointer gesture runs, no frame was just drawn and nothing asked for a frame at once; it
  // wakes for input, window events and the earliest deadline asked for (see wake.h). Headless
  // and fixed-step runs never sleep. Off, the loop runs every frame at the frame rate (a run of
  // a counted number of frames).
  void SetSleepAllowed(bool on) { sleep_allowed_ = on; }
  WakeRequests& wake() { return wake_; }
  void SetFullscreen(bool on);
  bool fullscreen() const;
  // Where the window lies out of full screen (position and size in window points); none headless.
  std::optional<SDL_Rect> windowed_rect() const;

  // Runs one frame: events, passes, tasks, tweens, end-of-frame hooks, deferred destruction, and
  // drawing when the picture changed.
  void Frame();
  // Runs frames until quit (or `frames` frames when given).
  void Run(std::optional<long> frames = std::nullopt);
  // Draws the current scene and writes it as PNG (the screen's size).
  bool Screenshot(const std::filesystem::path& file);
  // Resizes the window, or, headless, the screen and the frame with it: to at least 1x1; a side
  // over 16384 is refused with a logged error and the size stays.
  void Resize(int width, int height);
  // Simulates the app going to the background (true) or back (false).
  void SetBackground(bool background);

  // Called at the end of every frame, after the passes (the preference store's write goes here).
  void AddFrameEndHook(std::function<void()> hook) { frame_end_hooks_.push_back(std::move(hook)); }
  // Keys other than the back key, and other raw SDL events the game wants (file drops: the
  // dropped file's name is freed after the call, so copy it).
  std::function<void(const SDL_KeyboardEvent&)> on_key;
  std::function<void(const SDL_Event&)> on_event;
  // Text typed while text input is on (SDL_StartTextInput), as UTF-8.
  std::function<void(const char* utf8)> on_text;
  // Asked first when the back key goes down: true when the game used it itself (a text field
  // closing), so that it is not the back key this frame.
  std::function<bool()> on_back;

  // Window pixels (y down) to scene space (y up, origin at the centre).
  Vec2 ScreenToScene(Vec2 pixels) const;

 private:
  void PollEvents();
  void HandleEvent(const SDL_Event& e);
  void HandleWindowEvent(const SDL_WindowEvent& e);
  void SyncScreenSize();
  void LimitFrameRate(uint64_t frameStart);
  // After a frame: sleeps until wanted, or keeps the frame rate.
  void Pace(uint64_t frameStart, bool drew);
  bool MaySleep() const;
  bool Busy() const;
  void SleepUntilWanted();
  Vec2 PointerPixels(int x, int y) const;

  AppConfig config_;
  bool ok_ = false;
  bool quit_ = false;
  bool background_ = false;
  bool unpaced_ = false;
  bool sleep_allowed_ = true;
  bool drew_before_ = false;  // the last frame drew
  WakeRequests wake_;
  SDL_Window* window_ = nullptr;
  WindowFullscreen fullscreen_;
  // Headless: the tiny surface the software renderer is bound to, never shown (the Renderer keeps
  // the frames); it and the renderer live as long as the app, since textures keep the renderer.
  SurfacePtr renderer_surface_;
  int headless_width_ = 0, headless_height_ = 0;  // the headless screen
  SDL_Renderer* sdl_renderer_ = nullptr;
  Clock clock_;
  float fixed_accumulator_ = 0;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<TaskRunner> tasks_;
  std::vector<std::function<void()>> frame_end_hooks_;
};

}  // namespace eng
