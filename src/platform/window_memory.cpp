/*
 * Carries the window's size, place and full-screen state between runs through DataManager. The
 * size goes into the config before the window is created; the place and full screen are applied to
 * the opened window.
 */
#include "platform/window_memory.h"

#include <SDL.h>

#include <algorithm>

#include "engine/log.h"

namespace {

// Whether a window at `r` would show at least a grip of its top edge on some display.
bool OnSomeDisplay(const SDL_Rect& r) {
  // On a display spanning x 0 to 1919, a window at x 1872 shows 48 pixels and passes, while 1873
  // shows 47 and does not. Vertically, one visible row of the strip is enough.
  constexpr int kGrip = 48;
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    const SDL_Rect top{r.x, r.y, r.w, kGrip};
    SDL_Rect overlap{};
    if (SDL_IntersectRect(&top, &bounds, &overlap) && overlap.w >= kGrip) return true;
  }
  return false;
}

}  // namespace

void ApplyStoredWindowSize(eng::AppConfig& config, const DataManager& data) {
  if (config.headless) return;
  const auto place = data.SettingWindow();
  if (!place) return;
  config.width = std::max(place->width, config.min_width);
  config.height = std::max(place->height, config.min_height);
}

void RestoreWindowPlace(eng::App& app, const DataManager& data) {
  SDL_Window* window = app.window();
  const auto place = data.SettingWindow();
  if (!window || !place) return;
  const SDL_Rect r{place->x, place->y, place->width, place->height};
  if (OnSomeDisplay(r)) {
    SDL_SetWindowPosition(window, r.x, r.y);
  } else {
    eng::LogInfo("the window's last place is on no display now; it opens centred");
  }
  // Comes after the move, so the window is already on its stored display.
  if (place->fullscreen) app.SetFullscreen(true);
}

void RememberWindowPlace(const eng::App& app, DataManager& data) {
  const auto r = app.windowed_rect();
  if (!r || r->w <= 0 || r->h <= 0) return;
  data.SetSettingWindow({r->x, r->y, r->w, r->h, app.fullscreen()});
}
