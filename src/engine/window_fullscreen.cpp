/*
 * Switches a window in and out of full screen by one of two routes: SDL's desktop full screen, or
 * a borderless window sized to its display when X11 shows no window manager. The rectangle
 * remembered on the way in is what the covering route restores on the way out. A flag marks that
 * route, because SDL's own window flags do not show it.
 */
#include "engine/window_fullscreen.h"

#include <SDL_syswm.h>

#include <string>

#include "engine/log.h"

#ifdef MARROWFIN_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace eng {

bool WindowManaged(SDL_Window* window) {
#ifdef MARROWFIN_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // True looks the atom up without creating it; a name no client has interned cannot be a property
  // on the root window.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data);
  // Xlib returns 32-bit items as an array of long, so the data can be read as a Window.
  const bool announced = status == Success && type == XA_WINDOW && count == 1 && data &&
                         *reinterpret_cast<Window*>(data) != None;
  if (data) XFree(data);
  return announced;
#else
  (void)window;
  return true;
#endif
}

void WindowFullscreen::Set(SDL_Window* window, bool on) {
  if (!window || on == On(window)) return;
  // On() is true while covering, so a call that gets past the check above with covering_ set is a
  // request to leave.
  if (covering_) {
    covering_ = false;
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    return;
  }
  // Must come before either route changes the window, or the full-screen rectangle would be
  // remembered instead.
  if (on) Remember(window);
  if (!on || WindowManaged(window)) {
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
      LogError(std::string("full screen: ") + SDL_GetError());
    return;
  }
  SDL_Rect display{};
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0) {
    LogError(std::string("full screen: no display bounds: ") + SDL_GetError());
    return;
  }
  // Set only once the bounds are known, so a failed query leaves the window as it was and On()
  // false.
  covering_ = true;
  LogInfo("full screen: no window manager; the window covers its display itself");
  SDL_SetWindowBordered(window, SDL_FALSE);
  SDL_SetWindowPosition(window, display.x, display.y);
  SDL_SetWindowSize(window, display.w, display.h);
}

void WindowFullscreen::Remember(SDL_Window* window) {
  SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
}

SDL_Rect WindowFullscreen::Windowed(SDL_Window* window) const {
  if (!window || On(window)) return windowed_;
  SDL_Rect now{};
  SDL_GetWindowPosition(window, &now.x, &now.y);
  SDL_GetWindowSize(window, &now.w, &now.h);
  return now;
}

bool WindowFullscreen::On(SDL_Window* window) const {
  return window && (covering_ || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0);
}

}  // namespace eng
