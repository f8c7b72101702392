#pragma once
// A rendered picture: a cairo image surface (32-bit, premultiplied alpha) owned by a unique_ptr.
#include <cairo.h>

#include <filesystem>
#include <memory>

namespace artbuild {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Picture = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct Size {
  int w = 0;
  int h = 0;
};

// A fully transparent picture of the given size; throws when cairo cannot allocate it.
Picture MakePicture(Size size);

Size SizeOf(cairo_surface_t* picture);

// Writes the picture as a PNG file (straight alpha); throws on failure.
void WritePng(cairo_surface_t* picture, const std::filesystem::path& file);

}  // namespace artbuild
