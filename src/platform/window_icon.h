#pragma once
// The window's icon: the application icon rendered into the asset folder ("icon" archive).
#include <SDL.h>

namespace eng {
class Assets;
}

// Sets the icon of `window`; a missing or unreadable icon is logged and the window keeps the
// system's default.
void SetWindowIcon(SDL_Window& window, const eng::Assets& assets);
