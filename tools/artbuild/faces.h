#pragma once
// Card faces: the documents of one face style, composed from the pieces in the style's folder.
#include <filesystem>
#include <string>
#include <vector>

#include "picture.h"

namespace artbuild {

struct FaceDocument {
  std::string sprite;  // atlas sprite name, e.g. "0_33"
  std::string svg;
};

// The sheet number of a game card: ranks 0-5 are the 8th to 13th card of a 13-card suit row, and
// game suit s sits in sheet row (s + 2) mod 4 (hearts 33-38, spades 46-51, clubs 7-12,
// diamonds 20-25).
int FaceSpriteNumber(int suit, int rank);

// The 24 faces of the style (4 suits x 6 ranks) in sheet-number order, named prefix + number.
std::vector<FaceDocument> FaceDocuments(const std::filesystem::path& style_dir, const std::string& prefix, Size card);

}  // namespace artbuild
