#pragma once
// Full screen for a desktop window. Where a window manager runs, the window manager makes the
// window cover its display. Where none runs (a bare X server), asking it does nothing while the
// toolkit already reports the display's size, so the table would be laid out for a screen the
// window does not have. There the window itself is made borderless and moved over its display,
// and put back where it was on the way out.
#include <SDL.h>

namespace eng {

// Whether something manages the window's placement (on X11: a window manager announces itself
// on the root window). Other systems always have one.
bool WindowManaged(SDL_Window* window);

class WindowFullscreen {
 public:
  // Turns full screen on or off for `window`; does nothing for no window.
  void Set(SDL_Window* window, bool on);
  bool On(SDL_Window* window) const;
  // Where the window lies out of full screen: now, or where it lay before full screen.
  SDL_Rect Windowed(SDL_Window* window) const;

 private:
  void Remember(SDL_Window* window);

  bool covering_ = false;  // full screen done by covering the display ourselves
  SDL_Rect windowed_{};    // where the window lay before full screen
};

}  // namespace eng
