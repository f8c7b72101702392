#pragma once
// Builds the asset archives that art/artwork.json describes: pictures rendered from SVG, atlases
// packed, sounds synthesised, and each archive's manifest.json written.
#include <filesystem>

namespace artbuild {

struct BuildCounts {
  int pictures = 0;
  int sounds = 0;
  int archives = 0;
};

// Throws std::runtime_error naming the file at fault.
BuildCounts BuildArchives(const std::filesystem::path& art_dir, const std::filesystem::path& bundle_dir);

}  // namespace artbuild
