/*
 * Turns a picture file into a stored copy no larger than needed and into pixels to show. A new
 * picture is decoded near its final size, scaled down, given a thumbnail if it is a background,
 * and written to disk before its pixels are handed on. NeededShortSide guides both the decoder and
 * the scaler, so they aim at the same size. Two stores to one destination must not overlap, since
 * they write the same pending file.
 */
#include "res/user_picture_import.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

#include "res/card_back_frame.h"
#include "res/jpeg_scaled.h"
#include "res/picture_scale.h"
#include "res/user_picture.h"

namespace {

namespace fs = std::filesystem;

// The card-back frame's size: a photo is never kept finer than the frame shows it.
constexpr int kCardBackWidth = 340;
constexpr int kCardBackHeight = 515;
constexpr int kJpegQuality = 90;

// Opens the path afresh just to flush it: fsync acts on the file itself, whichever descriptor
// wrote it, and on a folder when O_DIRECTORY is passed.
bool SyncPath(const fs::path& path, int flags, std::string& error) {
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  const bool ok = ::fsync(fd) == 0;
  // Read before close, which may change errno.
  if (!ok) error = std::strerror(errno);
  ::close(fd);
  return ok;
}

bool Encode(SDL_Surface& picture, bool jpeg, const fs::path& file, std::string& error) {
  if (jpeg) return WriteJpegFile(picture, file.c_str(), kJpegQuality, error);
  const bool ok = IMG_SavePNG(&picture, file.c_str()) == 0;
  if (!ok) error = IMG_GetError();
  return ok;
}

eng::SurfacePtr Decode(const fs::path& source, UserPictureKind kind, int screenLongSide, std::string& error) {
  // The reader logs the reason with the file's name.
  eng::SurfacePtr pixels = LoadUserPictureScaled(
      source, [kind, screenLongSide](int w, int h) { return NeededShortSide(kind, w, h, screenLongSide); });
  if (!pixels) error = "not a whole PNG or JPEG picture within the limits";
  return pixels;
}

}  // namespace

// A card back is cropped, so its short side follows from the crop: were a 2000 × 2060 picture
// cropped to 1360 × 2060, the scale would be 0.25 and the answer 500. The crop's sides are
// divisors and must not be zero.
int NeededShortSide(UserPictureKind kind, int width, int height, int screenLongSide) {
  if (kind == UserPictureKind::Background) return std::max(1, screenLongSide);
  const PictureCrop crop = CentredCrop(width, height, kCardWidthOverHeight);
  // The larger ratio, so that the scaled crop covers the frame in both directions.
  const double scale = std::max(kCardBackWidth / static_cast<double>(crop.w), kCardBackHeight / static_cast<double>(crop.h));
  // Rounding up keeps that cover; the tiny subtraction stops floating-point noise just above 500
  // from giving 501.
  return std::max(1, static_cast<int>(std::ceil(std::min(width, height) * scale - 1e-6)));
}

// Stays in the destination's folder, so that the rename never crosses file systems: back.png is
// first written as .back.png.new.
fs::path PendingPicturePath(const fs::path& destination) {
  return destination.parent_path() / ("." + destination.filename().string() + ".new");
}

bool StorePictureAtomically(SDL_Surface& picture, bool jpeg, const fs::path& destination, std::string& error) {
  const fs::path pending = PendingPicturePath(destination);
  std::error_code ec;
  if (!destination.parent_path().empty()) fs::create_directories(destination.parent_path(), ec);
  fs::remove(pending, ec);
  // Flushed before the rename; otherwise a power cut could leave the final name on a file whose
  // data never reached the disk.
  bool ok = Encode(picture, jpeg, pending, error) && SyncPath(pending, O_RDONLY, error);
  if (ok) {
    fs::rename(pending, destination, ec);
    if (ec) {
      error = ec.message();
      ok = false;
    }
  }
  if (!ok) {
    fs::remove(pending, ec);
    return false;
  }
  // The rename itself reaches the disk with the folder.
  std::string ignored;
  SyncPath(destination.parent_path().empty() ? fs::path(".") : destination.parent_path(), O_RDONLY | O_DIRECTORY,
           ignored);
  return true;
}

PreparedUserPicture PrepareUserPicture(const fs::path& source, UserPictureKind kind, int screenLongSide,
                                       const fs::path& destination, bool forSoftware) {
  PreparedUserPicture out;
  eng::SurfacePtr decoded = Decode(source, kind, screenLongSide, out.error);
  if (!decoded) return out;
  // Asked again with the decoded size, since a JPEG may come out smaller than its file declares.
  const int shortSide = NeededShortSide(kind, decoded->w, decoded->h, screenLongSide);
  eng::SurfacePtr scaled = ScaleDownToShortSide(*decoded, shortSide);
  // Frees the larger pixels before the encoder needs memory.
  decoded.reset();
  if (!scaled) {
    out.error = "cannot be scaled";
    return out;
  }
  if (kind == UserPictureKind::Background) out.thumbnail = Tailor(*scaled);
  if (!StorePictureAtomically(*scaled, kind == UserPictureKind::Background, destination, out.error)) {
    out.error = "cannot be stored: " + out.error;
    out.thumbnail.reset();
    return out;
  }
  if (forSoftware && kind == UserPictureKind::Background) {
    // The pixels move on, so `picture` stays null and ok() depends on `shown`.
    out.shown = eng::Assets::PreparePicture(std::move(scaled), true);
    if (!out.shown.ok()) out.error = "cannot be made ready to draw: " + out.shown.error;
    return out;
  }
  out.picture = std::move(scaled);
  return out;
}

PreparedUserPicture ReadStoredUserPicture(const fs::path& file, UserPictureKind kind) {
  PreparedUserPicture out;
  out.picture = LoadUserPicture(file);
  if (!out.picture) {
    out.error = "cannot be used";
    return out;
  }
  if (kind == UserPictureKind::Background) out.thumbnail = Tailor(*out.picture);
  return out;
}
