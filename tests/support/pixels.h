#pragma once
// Reading single pixels of software surfaces in tests, whatever their pixel format.
#include <SDL.h>

#include <cstring>

namespace testing_support {

// Pixel (x, y) of `s` (x right, y down) as straight RGBA.
inline SDL_Color PixelAt(SDL_Surface* s, int x, int y) {
  Uint32 value = 0;
  std::memcpy(&value, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
              s->format->BytesPerPixel);
  SDL_Color c{};
  SDL_GetRGBA(value, s->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

}  // namespace testing_support
