#include "picture.h"

#include <fmt/format.h>

#include <stdexcept>

namespace artbuild {

Picture MakePicture(Size size) {
  Picture picture(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.w, size.h));
  if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(fmt::format("cannot create a {}x{} picture", size.w, size.h));
  }
  return picture;
}

Size SizeOf(cairo_surface_t* picture) {
  return {cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture)};
}

void WritePng(cairo_surface_t* picture, const std::filesystem::path& file) {
  cairo_surface_flush(picture);
  const cairo_status_t status = cairo_surface_write_to_png(picture, file.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(fmt::format("cannot write {}: {}", file.string(), cairo_status_to_string(status)));
  }
}

}  // namespace artbuild
