#pragma once
// Packs pictures into one atlas sheet with a JSON list of named rectangles.
#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "picture.h"

namespace artbuild {

struct AtlasEntry {
  std::string name;
  Picture picture;
  std::optional<std::array<int, 4>> border;  // nine-slice: left, bottom, right, top
};

struct Atlas {
  Picture sheet;
  nlohmann::ordered_json rects;  // { "sprites": [ { name, x, y, w, h, border? } ] } in entry order
};

// Places every entry on a sheet of the fewest pixels it can find. Each picture's edge pixels are
// repeated into a gutter around it, so filtered drawing never samples a neighbour.
Atlas PackAtlas(const std::vector<AtlasEntry>& entries);

}  // namespace artbuild
