#pragma once
// SVG documents rendered to pictures with librsvg.
#include <filesystem>
#include <string>

#include "picture.h"

namespace artbuild {

std::string ReadText(const std::filesystem::path& file);

// An SVG file with every "<!-- include FILE -->" replaced by the body of FILE (a path relative to
// the including file), so that shared drawings such as the suit symbols live in one place.
std::string ReadSvg(const std::filesystem::path& file);

// Renders the document fitted into a transparent picture of exactly `size` pixels. `what` names
// the document in error messages.
Picture RenderSvg(const std::string& svg, Size size, const std::string& what);

// The document's own size in pixels (its width and height, or its viewBox when they are relative).
Size IntrinsicSize(const std::string& svg, const std::string& what);

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

// The ink extent of the element with the given id when the document is drawn into `viewport`.
Box InkBox(const std::string& svg, const std::string& id, Size viewport, const std::string& what);

// The markup between the root <svg ...> tag and its closing tag, for composing documents from
// pieces that are each viewable on their own.
std::string SvgBody(const std::string& svg, const std::string& what);

}  // namespace artbuild
