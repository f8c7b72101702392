#pragma once
// The player's own card back: a photo framed by the card-back frame picture. The frame's alpha
// decides what stays frame: rows whose middle pixel the frame covers (the top and bottom bands),
// the 4 leftmost and 3 rightmost columns, and every pixel the frame covers at all; the rest shows
// the centred crop of the photo that has the aspect of a card.
#include <SDL.h>

#include "engine/assets.h"

// Width over height of a card.
inline constexpr float kCardWidthOverHeight = 0.66046f;

// The part of a photo of aspect `aspect` that is used: `share` of its width (sides cropped) or
// of its height (top and bottom cropped), starting at `offset` (a fraction) from the left or top.
struct CardBackCrop {
  bool cropSides = false;
  float share = 1;
  float offset = 0;
};

// The crop for a photo whose width over height is `aspect` (positive).
CardBackCrop CropForAspect(float aspect);

// A new 32-bit RGBA picture of the frame's size: the frame with the photo showing through it.
// Null (logged) when either picture is empty or cannot be read as RGBA.
eng::SurfacePtr FrameCardBack(SDL_Surface& frame, SDL_Surface& photo);
