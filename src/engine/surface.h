#pragma once
// Ownership of an SDL surface: the one deleter the engine's owners of decoded pictures, frames
// and conversions share.
#include <SDL.h>

#include <memory>

namespace eng {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace eng
