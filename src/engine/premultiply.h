#pragma once
// Premultiplied alpha for ARGB8888 texels, shared by the compositor and the picture readers.
#include <cstdint>

namespace eng {

// x / 255 rounded, exact for x up to 255 * 255.
constexpr uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// A straight-alpha ARGB8888 texel with its colour multiplied by its alpha.
constexpr uint32_t Premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  return a << 24 | Div255(((argb >> 16) & 255) * a) << 16 | Div255(((argb >> 8) & 255) * a) << 8 |
         Div255((argb & 255) * a);
}

}  // namespace eng
