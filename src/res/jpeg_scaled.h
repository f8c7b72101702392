#pragma once
// JPEG pictures decoded straight to the size they are needed at: the decoder's own scaling
// (in eighths) brings a large photo down while it decodes, so neither the time nor the memory
// of the full-size picture is spent.
#include <span>
#include <string>

#include "engine/surface.h"

// The picture as 24-bit RGB at the smallest scale of n/8 (n = 1..8) whose shorter side is still
// at least `shortSide` (the full size when the picture is smaller). Null with `error` set when
// the data does not decode.
eng::SurfacePtr DecodeJpegScaled(std::span<const uint8_t> bytes, int shortSide, std::string& error);

// Writes a 24-bit RGB or 32-bit RGBA picture as a JPEG file (alpha dropped); false with `error`
// set when it cannot be written.
bool WriteJpegFile(SDL_Surface& picture, const char* file, int quality, std::string& error);
