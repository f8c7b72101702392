// Reads PNG files row by row straight into the compositor's premultiplied pixels, reducing them
// on the way when asked: the largest pictures are then never held twice, nor at a size they are
// never drawn at.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/picture_limits.h"
#include "engine/premultiply.h"
#include "engine/soft_raster.h"

namespace eng {
namespace {

constexpr auto kMaxSide = static_cast<png_uint_32>(kMaxPictureSide);

// Everything the reading steps share. The steps that may jump back out of libpng keep their
// state here rather than in locals, which a jump would leave undefined.
struct PngRead {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char error[256] = {};
  png_uint_32 width = 0, height = 0;
  bool interlaced = false;

  ~PngRead() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
  }
};

void OnError(png_structp png, png_const_charp message) {
  auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
  std::snprintf(read->error, sizeof read->error, "%s", message ? message : "unknown PNG error");
  std::longjmp(png_jmpbuf(png), 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Opens the file and sets libpng up to deliver 8-bit BGRA rows, which are ARGB8888 texels on
// this little-endian machine.
bool ReadHeader(PngRead& r) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_init_io(r.png, r.file);
  png_set_user_limits(r.png, kMaxSide, kMaxSide);
  png_read_info(r.png, r.info);
  const int colour = png_get_color_type(r.png, r.info);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
  if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(r.png, r.info) < 8) png_set_expand_gray_1_2_4_to_8(r.png);
  if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r.png);
  png_set_strip_16(r.png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png);
  png_set_filler(r.png, 0xff, PNG_FILLER_AFTER);
  png_set_bgr(r.png);
  r.interlaced = png_set_interlace_handling(r.png) > 1;
  png_read_update_info(r.png, r.info);
  r.width = png_get_image_width(r.png, r.info);
  r.height = png_get_image_height(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != static_cast<size_t>(r.width) * 4) {
    std::snprintf(r.error, sizeof r.error, "unexpected row layout");
    return false;
  }
  return true;
}

// Reads the whole picture into rows that stay put (the only way for interlaced files).
bool ReadImage(PngRead& r, png_bytepp rows) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_image(r.png, rows);
  png_read_end(r.png, nullptr);
  return true;
}

// Sums of the premultiplied channels of the texels each reduced texel covers.
struct BlockSums {
  std::vector<uint32_t> a, r, g, b;
  std::vector<uint32_t> count;
  explicit BlockSums(size_t n) : a(n), r(n), g(n), b(n), count(n) {}
  void Clear() {
    for (auto* v : {&a, &r, &g, &b, &count}) std::fill(v->begin(), v->end(), 0u);
  }
};

// What ReadReducedRows works on, kept outside its frame for the same reason as PngRead.
struct Reduction {
  int shift = 0;
  SoftImage* out = nullptr;
  uint32_t* row = nullptr;  // one source row
  BlockSums* sums = nullptr;
};

void AddRow(const Reduction& job, const uint32_t* row, png_uint_32 width) {
  const int outWidth = job.out->width();
  BlockSums& s = *job.sums;
  for (png_uint_32 x = 0; x < width; ++x) {
    const int ox = static_cast<int>(x >> job.shift);
    if (ox >= outWidth) break;
    const uint32_t p = Premultiply(row[x]);
    s.a[ox] += p >> 24, s.r[ox] += (p >> 16) & 255, s.g[ox] += (p >> 8) & 255, s.b[ox] += p & 255;
    ++s.count[ox];
  }
}

void EmitRow(const Reduction& job, int oy) {
  BlockSums& s = *job.sums;
  uint32_t* out = job.out->row(oy);
  for (int x = 0; x < job.out->width(); ++x) {
    const uint32_t n = std::max(s.count[x], 1u), half = n / 2;
    out[x] = (s.a[x] + half) / n << 24 | (s.r[x] + half) / n << 16 | (s.g[x] + half) / n << 8 | (s.b[x] + half) / n;
  }
  s.Clear();
}

// Reads the rows one by one, folding each block of rows into one reduced row.
bool ReadReducedRows(PngRead& r, const Reduction& job) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  const int outHeight = job.out->height();
  for (png_uint_32 y = 0; y < r.height; ++y) {
    png_read_row(r.png, reinterpret_cast<png_bytep>(job.row), nullptr);
    const int oy = static_cast<int>(y >> job.shift);
    if (oy >= outHeight) continue;
    AddRow(job, job.row, r.width);
    const bool blockEnds = ((y + 1) >> job.shift) != static_cast<png_uint_32>(oy) || y + 1 == r.height;
    if (blockEnds) EmitRow(job, oy);
  }
  png_read_end(r.png, nullptr);
  return true;
}

// Premultiplies rows read as straight texels, noting whether all were opaque.
bool PremultiplyRows(SoftImage& image) {
  bool opaque = true;
  for (int y = 0; y < image.height(); ++y) {
    uint32_t* row = image.row(y);
    for (int x = 0; x < image.width(); ++x) {
      opaque = opaque && row[x] >> 24 == 255;
      row[x] = Premultiply(row[x]);
    }
  }
  return opaque;
}

bool AllOpaque(const SoftImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    const uint32_t* row = image.row(y);
    if (!std::all_of(row, row + image.width(), [](uint32_t p) { return p >> 24 == 255; })) return false;
  }
  return true;
}

}  // namespace

bool IsPngFile(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.string().c_str(), "rb");
  if (!f) return false;
  unsigned char signature[8] = {};
  const bool png = std::fread(signature, 1, sizeof signature, f) == sizeof signature && png_sig_cmp(signature, 0, 8) == 0;
  std::fclose(f);
  return png;
}

PngPicture ReadPng(const std::filesystem::path& file, int level, std::string& error) {
  PngRead r;
  r.file = std::fopen(file.string().c_str(), "rb");
  if (!r.file) {
    error = "cannot open the file";
    return {};
  }
  unsigned char signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, r.file) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0) {
    error = "not a PNG file";
    return {};
  }
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnError, OnWarning);
  r.info = r.png ? png_create_info_struct(r.png) : nullptr;
  if (!r.png || !r.info) {
    error = "out of memory";
    return {};
  }
  png_set_sig_bytes(r.png, 8);
  if (!ReadHeader(r)) {
    error = r.error;
    return {};
  }
  if (!PictureSizeAllowed(r.width, r.height)) {
    error = PictureSizeRefusal(r.width, r.height);
    return {};
  }
  PngPicture out;
  out.width = static_cast<int>(r.width);
  out.height = static_cast<int>(r.height);
  out.level = std::clamp(level, 0, DeepestMipLevel(out.width, out.height));
  if (out.level == 0 || r.interlaced) {
    SoftImage image(out.width, out.height);
    std::vector<png_bytep> rows(r.height);
    for (png_uint_32 y = 0; y < r.height; ++y) rows[y] = reinterpret_cast<png_bytep>(image.row(static_cast<int>(y)));
    if (!ReadImage(r, rows.data())) {
      error = r.error;
      return {};
    }
    image.opaque_ = PremultiplyRows(image);
    out.image = out.level == 0 ? std::move(image) : image.Halved(out.level);
    return out;
  }
  SoftImage image(out.width >> out.level, out.height >> out.level);
  std::vector<uint32_t> row(r.width);
  BlockSums sums(static_cast<size_t>(image.width()));
  const Reduction job{out.level, &image, row.data(), &sums};
  if (!ReadReducedRows(r, job)) {
    error = r.error;
    return {};
  }
  image.opaque_ = AllOpaque(image);
  out.image = std::move(image);
  return out;
}

}  // namespace eng
