#pragma once
// Where the piles lie on the table for each layout, and how big a card is: the table's own
// content for the four layouts. Positions are piles' centres in the table's space (screen
// pixels, origin at the screen centre, y up). Bands at the top and bottom edges stay free for the
// bars; left-handed layouts mirror the table.
#include <array>

#include "engine/math.h"

struct TableGeometry {
  eng::Vec2 cardSize;
  std::array<eng::Vec2, 6> columns;
  std::array<eng::Vec2, 3> stock;
  std::array<eng::Vec2, 8> slots;
};

// The size of the card pictures in texels, and their proportions (height / width).
inline constexpr float kCardArtWidth = 340.0f;
inline constexpr float kCardArtHeight = 515.0f;
inline constexpr float kCardAspect = kCardArtHeight / kCardArtWidth;

// Heights of the bands kept free for the top bar, as a share of the screen height, per
// orientation; the bottom band is what the card layout's usable height leaves below the columns.
inline constexpr float kTopBandPortrait = 0.05f;
inline constexpr float kTopBandLandscape = 0.07f;

// A layout whose orientation is not the screen's (the orientation lock on a window of the other
// shape) is laid out on the largest screen of the swapped proportions that fits, centred.
TableGeometry ComputeTableGeometry(int layout, eng::Vec2 screen);
// The screen the layout is laid out on: `screen` itself, or the fitted one of the swapped
// proportions when the layout's orientation is not the screen's.
eng::Vec2 LayoutScreen(int layout, eng::Vec2 screen);
