#pragma once
// The largest picture the engine decodes, makes or samples: 16384 texels a side (the largest
// screen a headless run may have, and well inside the compositor's fixed-point sampling range)
// and 64 Mi texels (256 MiB of pixels). Pictures read from files are checked against these
// before any pixel is decoded.
#include <cstdint>
#include <string>

namespace eng {

inline constexpr int kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPictureTexels = int64_t{64} << 20;

// Whether a picture of that size is within the limits (and not empty).
constexpr bool PictureSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPictureTexels;
}

// Why a picture of that size is refused, for the log.
inline std::string PictureSizeRefusal(int64_t width, int64_t height) {
  return "a picture of " + std::to_string(width) + "x" + std::to_string(height) +
         " texels is refused (at most " + std::to_string(kMaxPictureSide) + " a side and " +
         std::to_string(kMaxPictureTexels) + " in all)";
}

}  // namespace eng
