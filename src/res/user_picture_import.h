#pragma once
// Taking a picture the player picked (from the file chooser or dropped on the window) as their
// own background or card back: the file is checked and decoded off the main thread, made as
// small as the screen needs, and stored in the private files folder under its fixed name by
// writing a new file and renaming it over the old one, so that a stop at any moment leaves
// either the old picture or the new one. The main thread then takes the decoded pixels.
#include <SDL.h>

#include <filesystem>
#include <string>

#include "engine/assets.h"
#include "engine/surface.h"

enum class UserPictureKind { Background, CardBack };

struct PreparedUserPicture {
  // The picture as stored; null on failure, or when it was made ready for the renderer instead.
  eng::SurfacePtr picture;
  // Backgrounds prepared for the software compositor: the picture made ready to draw.
  eng::DecodedPicture shown;
  // Backgrounds: the 170 × 258 thumbnail of the theme panel.
  eng::SurfacePtr thumbnail;
  // Why the picture was refused; empty on success.
  std::string error;
  bool ok() const { return error.empty() && (picture != nullptr || shown.ok()); }
};

// The shorter side a picture of that kind is kept at, at most: a background must cover a screen
// of `screenLongSide` pixels in both orientations; a card back only the card-back frame.
int NeededShortSide(UserPictureKind kind, int width, int height, int screenLongSide);

// On any thread: checks, decodes and scales `source`, then stores it as `destination`
// (backgrounds as JPEG, card backs as PNG). On any failure the destination is left untouched.
// With `forSoftware` a background is answered in `shown`, ready for the software compositor.
PreparedUserPicture PrepareUserPicture(const std::filesystem::path& source, UserPictureKind kind, int screenLongSide,
                                       const std::filesystem::path& destination, bool forSoftware = false);

// On any thread: decodes a stored own picture for the start-up (a thumbnail too for a
// background). Refusals are reported in `error`.
PreparedUserPicture ReadStoredUserPicture(const std::filesystem::path& file, UserPictureKind kind);

// Encodes the picture into a new file beside `destination`, flushes it to the disk and renames it
// over `destination`. False with `error` set, and nothing but the old file left, on failure.
bool StorePictureAtomically(SDL_Surface& picture, bool jpeg, const std::filesystem::path& destination,
                            std::string& error);

// The name of the new file StorePictureAtomically writes before its rename.
std::filesystem::path PendingPicturePath(const std::filesystem::path& destination);
