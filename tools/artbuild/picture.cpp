/*
 * Creates cairo image surfaces and saves them as 8-bit PNG files through libpng. WritePng flushes
 * the surface, looks for transparency, converts the rows into buffers of its own and only then
 * opens the file and passes the buffers to WriteRows. A libpng error jumps back into WriteRows,
 * which returns false, and WritePng turns that into an exception carrying the message.
 */
#include "picture.h"

#include <fmt/format.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <stdexcept>

namespace artbuild {

Picture MakePicture(Size size) {
  Picture picture(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.w, size.h));
  // cairo reports a failed creation through the status of the surface it returns, not through a
  // null pointer.
  if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(fmt::format("cannot create a {}x{} picture", size.w, size.h));
  }
  return picture;
}

Size SizeOf(cairo_surface_t* picture) {
  return {cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture)};
}

namespace {

// Straight-alpha RGBA (or RGB) bytes of one row of a cairo picture.
void StraightRow(const uint32_t* in, int width, bool alpha, std::vector<png_byte>& out) {
  out.clear();
  for (int x = 0; x < width; ++x) {
    const uint32_t p = in[x];
    const uint32_t a = alpha ? p >> 24 : 255;
    // Undoes the premultiplication, rounding to nearest: c = 64 at a = 128 gives (64 * 255 + 64) /
    // 128 = 128. The test for a == 0 avoids a division by zero.
    auto channel = [a](uint32_t c) { return static_cast<png_byte>(a == 0 ? 0 : (c * 255 + a / 2) / a); };
    out.push_back(channel((p >> 16) & 255));
    out.push_back(channel((p >> 8) & 255));
    out.push_back(channel(p & 255));
    if (alpha) out.push_back(static_cast<png_byte>(a));
  }
}

// Whether any pixel is not fully opaque; opaque pictures are stored without an alpha channel.
bool HasTransparency(cairo_surface_t* picture, const unsigned char* data, int stride, Size size) {
  // The top byte of an RGB24 pixel is undefined, so it must not be read as alpha.
  if (cairo_image_surface_get_format(picture) == CAIRO_FORMAT_RGB24) return false;
  for (int y = 0; y < size.h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < size.w; ++x)
      if (row[x] >> 24 != 255) return true;
  }
  return false;
}

// Owns what WritePng acquires, so the libpng structs and the file are released on return and on
// throw alike.
struct WriteState {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteState() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file) std::fclose(file);
  }
};

// libpng requires an error handler not to return, hence the jump. The 256 must match the size of
// the error buffer in WritePng.
void OnPngError(png_structp png, png_const_charp message) {
  std::snprintf(static_cast<char*>(png_get_error_ptr(png)), 256, "%s", message);
  std::longjmp(png_jmpbuf(png), 1);
}

// Rows are prepared before libpng is called, so a jump out of it skips no destructor.
bool WriteRows(WriteState& w, Size size, bool alpha, std::vector<std::vector<png_byte>>& rows) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, w.file);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(size.w), static_cast<png_uint_32>(size.h), 8,
               alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Flat-coloured art with transparency packs as small unfiltered and decodes much faster;
  // opaque pictures (gradients, photos) keep the adaptive filters.
  png_set_filter(w.png, PNG_FILTER_TYPE_BASE, alpha ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
  png_write_info(w.png, w.info);
  for (auto& row : rows) png_write_row(w.png, row.data());
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace

void WritePng(cairo_surface_t* picture, const std::filesystem::path& file) {
  cairo_surface_flush(picture);
  const Size size = SizeOf(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  const bool alpha = HasTransparency(picture, data, stride, size);
  std::vector<std::vector<png_byte>> rows(static_cast<size_t>(size.h));
  for (int y = 0; y < size.h; ++y)
    StraightRow(reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride), size.w, alpha, rows[static_cast<size_t>(y)]);
  // Reported as it stands when fopen fails; OnPngError overwrites it with libpng's own message.
  char error[256] = "cannot create the file";
  WriteState w;
  w.file = std::fopen(file.c_str(), "wb");
  if (w.file) w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, OnPngError, nullptr);
  if (w.png) w.info = png_create_info_struct(w.png);
  // info is set only if the file and both structs were obtained, so this one test covers all three
  // steps.
  if (!w.info || !WriteRows(w, size, alpha, rows)) {
    throw std::runtime_error(fmt::format("cannot write {}: {}", file.string(), error));
  }
}

}  // namespace artbuild
