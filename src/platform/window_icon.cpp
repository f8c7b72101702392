#include "platform/window_icon.h"

#include <SDL_image.h>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/surface.h"

void SetWindowIcon(SDL_Window& window, const eng::Assets& assets) {
  // 64 pixels: sharp in title bars and task switchers, which scale it down themselves.
  const auto file = assets.folder() / "Bundle" / "icon" / "icon64.png";
  eng::SurfacePtr icon(IMG_Load(file.string().c_str()));
  if (!icon) {
    eng::LogError("window: cannot read the icon " + file.string() + ": " + IMG_GetError());
    return;
  }
  SDL_SetWindowIcon(&window, icon.get());
}
