#pragma once
// Pictures made smaller on the CPU: the thumbnails of the theme panel and the player's own
// pictures brought down to what the screen needs. Every output pixel is the mean of the source
// pixels it covers, so a large photo shrinks without the shimmer of nearest sampling.
#include <SDL.h>

#include "engine/surface.h"

// A part of a picture, in source pixels.
struct PictureCrop {
  float x = 0, y = 0, w = 0, h = 0;
};

// The part `crop` of `source` resampled into a new RGBA32 picture of `width` × `height`. Null
// for an empty crop or size, or a source that cannot be read.
eng::SurfacePtr ResampleCrop(SDL_Surface& source, PictureCrop crop, int width, int height);

// The centred part of a `width` × `height` picture that has the proportions `aspect` (width over
// height): the full height with the sides cut when the picture is wider, else the full width.
PictureCrop CentredCrop(int width, int height, float aspect);

// The size of the thumbnail of a theme item, a card's proportions.
inline constexpr int kThumbnailWidth = 170;
inline constexpr int kThumbnailHeight = 258;

// A thumbnail of the picture: its centred part of a card's proportions, 170 × 258.
eng::SurfacePtr Tailor(SDL_Surface& source);

// The whole picture, kept in its proportions, made smaller when its shorter side is above
// `shortSide`; a copy in RGBA32 otherwise.
eng::SurfacePtr ScaleDownToShortSide(SDL_Surface& source, int shortSide);
