#pragma once
// Picture files as the engine reads them: PNG and JPEG only, each checked against the picture
// limits (picture_limits.h) from the size its header declares, before anything is decoded; and
// PNG files as it writes them (screenshots).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/surface.h"

namespace eng {

enum class PictureFormat { Png, Jpeg };

// A picture file's format and the size its header declares.
struct PictureHeader {
  PictureFormat format = PictureFormat::Png;
  int64_t width = 0, height = 0;
};

// The header of a PNG or JPEG file; nullopt with `error` set when the file cannot be read or is
// neither.
std::optional<PictureHeader> ReadPictureHeader(const std::filesystem::path& file, std::string& error);

// The header, when its size is within the limits; nullopt with `error` set otherwise.
std::optional<PictureHeader> CheckPictureFile(const std::filesystem::path& file, std::string& error);

// The file decoded by SDL_image after CheckPictureFile passed, owned by the caller; null with
// `error` set when it is refused or cannot be decoded (a decoded size that differs from the
// declared one is refused too).
SurfacePtr DecodePictureFile(const std::filesystem::path& file, std::string& error);

// Writes the surface as a PNG file, all of it or nothing: false with `error` set when any byte
// could not be written (a full disk, say), and then no partial regular file is left behind.
bool WritePngFile(SDL_Surface& pixels, const std::filesystem::path& file, std::string& error);

}  // namespace eng
