/*
 * Runs the engine's main loop on SDL, with a window or headless. The constructor brings up SDL,
 * the renderer, the scene and the services, and sets ok_ only when all of that worked. Each Frame
 * ticks the clock, handles events, advances the scene, tasks and tweens, draws, and then lets Pace
 * sleep or wait. The scene, tween manager, task runner and wake requests are also published as
 * current instances, which the destructor withdraws.
 */
#include "engine/app.h"

#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "engine/font_library.h"
#include "engine/log.h"
#include "engine/pointer.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/task.h"
#include "engine/tween.h"

namespace eng {
namespace {
// Seconds per fixed update, so 50 a second whatever the frame rate.
constexpr float kFixedStep = 0.02f;
// A headless side beyond this is a mistake, not a screen (a frame of 16384x16384 is already 1 GiB).
constexpr int kMaxHeadlessSide = 16384;

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Checks the upper limit only; callers raise sizes below 1 to 1 themselves.
bool HeadlessSizeAllowed(int width, int height) {
  if (width <= kMaxHeadlessSide && height <= kMaxHeadlessSide) return true;
  LogError("a headless screen of " + SizeText(width, height) + " is refused: at most " +
           std::to_string(kMaxHeadlessSide) + " pixels a side");
  return false;
}

// The window draws through the engine's own compositor onto the window's plain framebuffer:
// it starts in a few milliseconds where a GL context takes a hundred or more (on a software GL
// driver), and the window shows exactly what headless runs and screenshots show. A renderer
// named in SDL_RENDER_DRIVER (say "opengl") is honoured instead; the GPU is the fallback.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool vsync) {
  const Uint32 accelerated = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  if (SDL_getenv("SDL_RENDER_DRIVER")) {
    // If the named driver cannot be created, the software renderer below is tried next.
    if (SDL_Renderer* named = SDL_CreateRenderer(window, -1, accelerated)) return named;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Renderer* software = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)) return software;
  LogWarn(std::string("no software renderer for the window (") + SDL_GetError() + "); trying the GPU");
  return SDL_CreateRenderer(window, -1, accelerated);
}

}  // namespace

App::App(AppConfig config) : config_(std::move(config)) {
  if (config_.fixed_step > 0) clock_ = Clock::Fixed(config_.fixed_step);
  if (config_.headless) {
    // The drivers must be chosen before SDL_Init, which opens the video driver. An audio driver
    // already named in the environment is kept.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  // Touches arrive as mouse events but not the other way round, so HandleEvent needs only the
  // mouse cases and sees each press once.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    LogError(std::string("SDL start-up failed: ") + SDL_GetError());
    return;
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  if (config_.headless) {
    if (!HeadlessSizeAllowed(config_.width, config_.height)) return;
    headless_width_ = std::max(config_.width, 1);
    headless_height_ = std::max(config_.height, 1);
    // SDL needs a surface to create a software renderer; 1x1 is enough here because the headless
    // size is kept in headless_width_ and headless_height_.
    renderer_surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
    if (renderer_surface_) sdl_renderer_ = SDL_CreateSoftwareRenderer(renderer_surface_.get());
  } else {
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config_.width, config_.height, flags);
    if (window_) sdl_renderer_ = CreateWindowRenderer(window_, config_.vsync);
    if (window_ && config_.min_width > 0 && config_.min_height > 0)
      SDL_SetWindowMinimumSize(window_, config_.min_width, config_.min_height);
  }
  if (!sdl_renderer_) {
    LogError(std::string("no renderer: ") + SDL_GetError());
    return;
  }
  WakeRequests::EventType();  // registered here, before any other thread may post one
  WakeRequests::SetCurrent(&wake_);
  SDL_SetRenderDrawBlendMode(sdl_renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  fonts_ = std::make_unique<FontLibrary>();
  scene_ = std::make_unique<Scene>(Vec2{static_cast<float>(config_.width), static_cast<float>(config_.height)});
  Scene::SetActive(scene_.get());
  input_ = std::make_unique<Input>(scene_->root());
  renderer_ = std::make_unique<Renderer>(sdl_renderer_, config_.headless ? Renderer::Output::Memory
                                                                         : Renderer::Output::Sdl);
  tweens_ = std::make_unique<TweenManager>();
  TweenManager::SetCurrent(tweens_.get());
  tasks_ = std::make_unique<TaskRunner>();
  TaskRunner::SetCurrent(tasks_.get());
  // The scene was made with the configured size, but on a high-DPI display the renderer's output
  // can have more pixels.
  SyncScreenSize();
  ok_ = true;
}

App::~App() {
  if (scene_ && ok_) scene_->BroadcastQuit();
  // The hooks run one last time while the scene, tasks and tweens still exist.
  for (auto& hook : frame_end_hooks_) hook();
  frame_end_hooks_.clear();
  // Compared first, so that an instance published by someone else is left in place.
  if (TaskRunner::Current() == tasks_.get()) TaskRunner::SetCurrent(nullptr);
  tasks_.reset();
  if (TweenManager::Current() == tweens_.get()) TweenManager::SetCurrent(nullptr);
  // Input was built on the scene's root, so it goes before the scene.
  input_.reset();
  if (Scene::Active() == scene_.get()) Scene::SetActive(nullptr);
  scene_.reset();
  tweens_.reset();
  renderer_.reset();
  fonts_.reset();
  // The SDL renderer goes after the Renderer that uses it and before the surface or window it
  // draws to.
  if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
  renderer_surface_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (WakeRequests::Current() == &wake_) WakeRequests::SetCurrent(nullptr);
  IMG_Quit();
  SDL_Quit();
}

Vec2 App::ScreenSize() const {
  if (config_.headless) return {static_cast<float>(headless_width_), static_cast<float>(headless_height_)};
  int w = config_.width, h = config_.height;
  if (sdl_renderer_) SDL_GetRendererOutputSize(sdl_renderer_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void App::SyncScreenSize() {
  const Vec2 size = ScreenSize();
  if (!(scene_->screen_size() == size)) scene_->SetScreenSize(size);
}

// Converts window coordinates, as events carry them, to output pixels. With a window 800 wide and
// an output 1600 wide, x = 100 becomes 200.
Vec2 App::PointerPixels(int x, int y) const {
  if (!window_) return {static_cast<float>(x), static_cast<float>(y)};
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  const Vec2 out = ScreenSize();
  return {x * out.x / std::max(ww, 1), y * out.y / std::max(wh, 1)};
}

// The scene's origin is the screen's centre and its y axis points up: on an 800x600 screen, pixel
// (0, 0) becomes (-400, 300).
Vec2 App::ScreenToScene(Vec2 pixels) const {
  const Vec2 size = ScreenSize();
  return {pixels.x - size.x * 0.5f, size.y * 0.5f - pixels.y};
}

void App::Resize(int width, int height) {
  if (window_) {
    // A refused headless size leaves the old one in force.
    SDL_SetWindowSize(window_, width, height);
  } else if (config_.headless && HeadlessSizeAllowed(width, height)) {
    headless_width_ = std::max(width, 1);
    headless_height_ = std::max(height, 1);
  }
  SyncScreenSize();
}

void App::SetFullscreen(bool on) {
  fullscreen_.Set(window_, on);
  // The window's real size, whatever the change did: the next size event may never come.
  SyncScreenSize();
}

bool App::fullscreen() const { return fullscreen_.On(window_); }

std::optional<SDL_Rect> App::windowed_rect() const {
  if (!window_) return std::nullopt;
  return fullscreen_.Windowed(window_);
}

void App::SetBackground(bool background) {
  // Several events can report the same state, and the scene should hear of each change once.
  if (background_ == background) return;
  background_ = background;
  // The release of a held press may never arrive while in the background.
  if (background) input_->Cancel();
  scene_->BroadcastPause(background);
}

void App::HandleWindowEvent(const SDL_WindowEvent& e) {
  // Two switches, because one event can need both a redraw and a change of state: RESTORED marks
  // the window lost here and ends the background state below.
  switch (e.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: renderer_->WindowLost(); break;
    default: break;
  }
  switch (e.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: SetBackground(true); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED: SetBackground(false); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: SyncScreenSize(); break;
    case SDL_WINDOWEVENT_EXPOSED: scene_->Touch(); break;
    default: break;
  }
}

void App::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_APP_WILLENTERBACKGROUND: SetBackground(true); break;
    case SDL_APP_DIDENTERFOREGROUND: SetBackground(false); break;
    case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) {
        const Vec2 px = PointerPixels(e.button.x, e.button.y);
        input_->PointerDown(ScreenToScene(px), px);
      }
      break;
    case SDL_MOUSEMOTION: {
      const Vec2 px = PointerPixels(e.motion.x, e.motion.y);
      input_->PointerMove(ScreenToScene(px), px);
      break;
    }
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) {
        const Vec2 px = PointerPixels(e.button.x, e.button.y);
        input_->PointerUp(ScreenToScene(px), px);
      }
      break;
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
        // on_back is asked first, and input gets the key only if it is unset or answers false.
        // Held-key repeats are ignored, and neither key reaches on_key.
        if (!e.key.repeat && !(on_back && on_back())) input_->BackKey();
      } else if (on_key) {
        on_key(e.key);
      }
      break;
    case SDL_TEXTINPUT:
      if (on_text) on_text(e.text.text);
      break;
    default: break;
  }
  // Runs before the dropped name is freed below, so a handler that wants to keep the name must
  // copy it.
  if (on_event) on_event(e);
  // SDL hands the dropped file's name to whoever reads the event.
  if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
}

void App::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

void App::Frame() {
  const uint64_t start = SDL_GetPerformanceCounter();
  const float dt = clock_.Tick();
  input_->BeginFrame();
  PollEvents();
  fixed_accumulator_ += dt;
  int fixedSteps = 0;
  // A frame of 0.07 s runs three steps and carries about 0.01 s over to the next frame.
  while (fixed_accumulator_ >= kFixedStep && fixedSteps < 5) {
    scene_->RunFixedUpdate(kFixedStep);
    fixed_accumulator_ -= kFixedStep;
    ++fixedSteps;
  }
  // After five steps the remaining time is dropped, so a stall of one second costs five steps
  // instead of fifty and cannot snowball.
  if (fixedSteps == 5) fixed_accumulator_ = 0;
  scene_->RunUpdate(dt);
  tasks_->Update(dt);
  tweens_->Update(dt);
  // Late updates follow tasks and tweens, so they see what those changed in this frame.
  scene_->RunLateUpdate(dt);
  for (auto& hook : frame_end_hooks_) hook();
  scene_->FlushDestroyed();
  const bool drew = renderer_->Render(*scene_);
  if (drew && window_) SDL_RenderPresent(sdl_renderer_);
  Pace(start, drew);
}

// Picks one of three ways to end the frame: sleep when idle and nothing was drawn, go round again
// at once after the first drawn frame, or wait out the frame's time budget.
void App::Pace(uint64_t frameStart, bool drew) {
  const bool resting = MaySleep() && !Busy();
  if (resting && !drew) {
    SleepUntilWanted();
  } else if (resting && !drew_before_) {
    // The first frame drawn after a rest is looked at again at once: whether the drawing started
    // something that moves by itself. Usually not, and the loop goes back to sleep.
  } else {
    LimitFrameRate(frameStart);
  }
  drew_before_ = drew;
  // Requests last for one frame; whoever still waits must ask again in the next.
  wake_.Clear();
}

bool App::MaySleep() const { return sleep_allowed_ && !config_.headless && !clock_.fixed() && !unpaced_; }

// Besides these, a frame just drawn keeps the loop awake for one more frame: it may be one step
// of something that moves in its Update without a tween (a slide, a scroll's glide), and the
// loop sleeps once a frame changes nothing.
bool App::Busy() const {
  // A pending quit counts as busy, or the loop could sleep instead of ending.
  return wake_.now() || input_->pressed() || tweens_->AnyPlaying() || tasks_->size() > 0 || quit_;
}

void App::SleepUntilWanted() {
  const std::optional<double> due = wake_.SecondsToEarliest();
  // A millisecond late rather than early: a timer woken before its time would ask again at once.
  const double ms = due ? std::ceil(*due * 1000.0) + 1.0 : -1.0;
  if (ms < 0) {
    // With a null pointer SDL leaves the event in the queue, so the next PollEvents handles it.
    SDL_WaitEventTimeout(nullptr, -1);
  } else {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(ms, static_cast<double>(INT_MAX))));
  }
  clock_.AfterSleep();
}

void App::LimitFrameRate(uint64_t frameStart) {
  // Headless runs with a fixed clock go as fast as they can. An unpaced app does too, except in
  // the background, where one frame a second still applies.
  if ((clock_.fixed() && config_.headless) || (unpaced_ && !background_)) return;
  const int fps = background_ ? 1 : std::max(config_.target_fps, 1);
  const double budget = 1.0 / fps;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const double spent = (SDL_GetPerformanceCounter() - frameStart) / freq;
  // At 60 fps the budget is about 16.7 ms; a frame that took 5 ms waits 11 ms, as the fraction is
  // cut off.
  if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
}

void App::Run(std::optional<long> frames) {
  // quit_ is checked between frames, so the frame that receives the quit still runs to its end.
  // Without a count the loop runs until then.
  for (long n = 0; !quit_ && (!frames || n < *frames); ++n) Frame();
}

bool App::Screenshot(const std::filesystem::path& file) {
  // Draws the scene as it stands, without advancing clock, tasks or tweens.
  renderer_->Render(*scene_, true);
  const bool ok = renderer_->SavePng(file);
  if (window_) SDL_RenderPresent(sdl_renderer_);
  return ok;
}

}  // namespace eng
