#pragma once
// The photo gallery: lets the player pick a picture file. Opening never blocks the frame loop:
// the pick is answered through a job the caller waits on a frame at a time.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/background_job.h"

struct GalleryPick {
  // The chosen file; none when the player cancelled or no chooser could be shown.
  std::optional<std::filesystem::path> file;
  // Why no chooser could be shown; empty when one was (picked or cancelled).
  std::string error;
};

class Gallery {
 public:
  virtual ~Gallery() = default;
  // Shows a chooser of picture files titled `title`.
  virtual std::shared_ptr<eng::BackgroundJob<GalleryPick>> OpenGallery(const std::string& title) = 0;
  // The chooser's answer has been taken: the game is back from it.
  virtual void Answered() {}
};

// No chooser here (headless runs): every opening answers at once with that error.
class NoGallery final : public Gallery {
 public:
  std::shared_ptr<eng::BackgroundJob<GalleryPick>> OpenGallery(const std::string&) override {
    return eng::BackgroundJob<GalleryPick>::Done({std::nullopt, "no file chooser in this mode"});
  }
};
