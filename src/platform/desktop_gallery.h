#pragma once
// The desktop's picture chooser: the desktop portal's FileChooser over D-Bus, or, where no portal
// answers, zenity or kdialog found on the program path. Both are reached through GIO, loaded on
// the first opening (platform/gio_library.h); without it the chooser fails with the reason. Each opening runs on a thread of its own,
// so the frame loop goes on while the chooser shows.
#include <string>
#include <vector>

#include "platform/gallery.h"

struct DesktopGalleryConfig {
  // The D-Bus address to reach the portal on; empty: the session bus.
  std::string busAddress;
  // The folders searched for zenity and kdialog, separated by ':'; empty: PATH.
  std::string programPath;
  // How long the portal may take to accept the request, in milliseconds.
  int portalCallTimeoutMs = 10000;
  // The GIO library file to load when the chooser first opens; empty: the system's.
  std::string gioLibrary;
};

class DesktopGallery final : public Gallery {
 public:
  explicit DesktopGallery(DesktopGalleryConfig config = {}) : config_(std::move(config)) {}
  std::shared_ptr<eng::BackgroundJob<GalleryPick>> OpenGallery(const std::string& title) override;

 private:
  DesktopGalleryConfig config_;
};

// On the calling thread: asks the portal, and when none answers, zenity, then kdialog.
GalleryPick RunDesktopChooser(const DesktopGalleryConfig& config, const std::string& title);

// The picture files the choosers offer, as glob patterns.
const std::vector<std::string>& PicturePatterns();
