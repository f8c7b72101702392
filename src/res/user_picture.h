#pragma once
// The player's own pictures (a background, a card-back photo) are outside input: any file the
// player picked. They are read here with limits, so that a broken, empty or enormous file is
// refused with a logged error instead of exhausting memory or reaching the renderer.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "engine/assets.h"
#include "engine/picture_limits.h"

// The largest picture accepted: the engine's picture limits, no side above 16384 pixels and no
// more than 64 Mi pixels.
inline constexpr int kMaxUserPictureSide = eng::kMaxPictureSide;
inline constexpr int64_t kMaxUserPicturePixels = eng::kMaxPictureTexels;
// Files above this size (64 MiB) are not even read.
inline constexpr std::uintmax_t kMaxUserPictureFileBytes = 64u * 1024u * 1024u;

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

// The size a PNG or JPEG file declares in its header, read without decoding; nullopt for any
// other content or a header that is cut short or malformed.
std::optional<PictureSize> ReadPictureSize(std::span<const uint8_t> bytes);

// Whether a JPEG file holds its whole first picture: walking its segments and scans, the
// end-of-picture marker comes before the bytes run out. A file cut short decodes without an
// error (the missing rows grey), so it is refused on this instead. Data after the end marker
// (a motion photo's video) is allowed.
bool JpegIsComplete(std::span<const uint8_t> bytes);

// Whether a picture of this size may be used: both sides positive and within the limits above.
bool IsAcceptablePictureSize(int width, int height);

// Reads and decodes a PNG or JPEG picture into 32-bit RGBA. Null, with a logged error naming the
// file and the reason, when the file is missing, unreadable, too large, not a PNG or JPEG, of a
// size outside the limits, or does not decode.
eng::SurfacePtr LoadUserPicture(const std::filesystem::path& file);

// LoadUserPicture for a picture that is to be made smaller: a JPEG is decoded at the smallest
// scale in eighths whose shorter side is still at least `shortSideFor(width, height)` of its
// declared size, and left as 24-bit RGB; a PNG is decoded whole.
eng::SurfacePtr LoadUserPictureScaled(const std::filesystem::path& file,
                                      const std::function<int(int width, int height)>& shortSideFor);
