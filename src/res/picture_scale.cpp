/*
 * Resizes pictures with a box filter: each output pixel is the rounded mean of a rectangle of
 * source pixels. The rectangles are worked out once as separate column and row spans, then the
 * source is summed row by row into one line of totals. Thumbnails and whole-picture reductions
 * differ only in the crop and size they hand to this one resampler. Common byte layouts are read
 * in place; others are converted to RGBA32 first.
 */
#include "res/picture_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "res/card_back_frame.h"

namespace {

// One output column or row: the source span [first, last) it averages.
struct Span {
  int first = 0, last = 1;
};

// Neighbouring spans share a boundary, so shrinking leaves no gap or overlap: length 10 into 4
// gives [0,2), [2,5), [5,7), [7,10). When enlarging, a span would come out empty, so it is widened
// to one pixel and source pixels repeat: length 2 into 4 reads 0, 0, 1, 1.
std::vector<Span> Spans(float start, float length, int out, int limit) {
  std::vector<Span> spans(static_cast<size_t>(out));
  const float step = length / static_cast<float>(out);
  for (int i = 0; i < out; ++i) {
    int a = static_cast<int>(std::floor(start + step * static_cast<float>(i)));
    int b = static_cast<int>(std::floor(start + step * static_cast<float>(i + 1)));
    // Keeping `a` below limit leaves room for a + 1, so the bounds of the next clamp stay in
    // order. This needs a limit of at least 1.
    a = std::clamp(a, 0, limit - 1);
    b = std::clamp(b, a + 1, limit);
    spans[static_cast<size_t>(i)] = {a, b};
  }
  return spans;
}

// Byte offsets of red, green, blue and alpha (-1: opaque) for the layouts read directly.
struct Layout {
  int bytes = 0;
  int r = 0, g = 1, b = 2, a = -1;
};

std::optional<Layout> DirectLayout(Uint32 format) {
  switch (format) {
    case SDL_PIXELFORMAT_RGBA32: return Layout{4, 0, 1, 2, 3};
    case SDL_PIXELFORMAT_BGRA32: return Layout{4, 2, 1, 0, 3};
    case SDL_PIXELFORMAT_RGB24: return Layout{3, 0, 1, 2, -1};
    case SDL_PIXELFORMAT_BGR24: return Layout{3, 2, 1, 0, -1};
    default: return std::nullopt;
  }
}

}  // namespace

eng::SurfacePtr ResampleCrop(SDL_Surface& source, PictureCrop crop, int width, int height) {
  // Spans divides by the output size and needs a source side of at least 1, so both are checked
  // here.
  if (width <= 0 || height <= 0 || crop.w <= 0 || crop.h <= 0 || source.w <= 0 || source.h <= 0) return nullptr;
  // Owns the converted copy that `from` may point to, so it must live until the last pixel is
  // read.
  eng::SurfacePtr converted;
  SDL_Surface* from = &source;
  auto layout = DirectLayout(source.format->format);
  if (!layout) {
    converted.reset(SDL_ConvertSurfaceFormat(&source, SDL_PIXELFORMAT_RGBA32, 0));
    if (!converted) return nullptr;
    from = converted.get();
    layout = DirectLayout(SDL_PIXELFORMAT_RGBA32);
  }
  eng::SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  // The lock is taken last, so the early returns have nothing to unlock; a return added further
  // down would have to unlock `from`.
  if (!out || SDL_LockSurface(from) != 0) return nullptr;
  const auto columns = Spans(crop.x, crop.w, width, from->w);
  const auto rows = Spans(crop.y, crop.h, height, from->h);
  const auto* pixels = static_cast<const uint8_t*>(from->pixels);
  auto* target = static_cast<uint8_t*>(out->pixels);
  // Four totals per output column. 32 bits hold about 16.8 million source pixels of value 255 for
  // one output pixel.
  std::vector<uint32_t> sums(static_cast<size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0u);
    const Span row = rows[static_cast<size_t>(y)];
    for (int sy = row.first; sy < row.last; ++sy) {
      const uint8_t* line = pixels + static_cast<ptrdiff_t>(sy) * from->pitch;
      for (int x = 0; x < width; ++x) {
        const Span col = columns[static_cast<size_t>(x)];
        uint32_t* sum = &sums[static_cast<size_t>(x) * 4];
        for (int sx = col.first; sx < col.last; ++sx) {
          const uint8_t* p = line + static_cast<ptrdiff_t>(sx) * layout->bytes;
          sum[0] += p[layout->r];
          sum[1] += p[layout->g];
          sum[2] += p[layout->b];
          // A layout without alpha counts as 255 per pixel, so its mean stays fully opaque.
          sum[3] += layout->a < 0 ? 255u : p[layout->a];
        }
      }
    }
    uint8_t* line = target + static_cast<ptrdiff_t>(y) * out->pitch;
    for (int x = 0; x < width; ++x) {
      const Span col = columns[static_cast<size_t>(x)];
      // At least 1, as no span is empty. Adding half of it before dividing rounds to nearest: a
      // sum of 7 over 2 pixels gives 4, not 3.
      const uint32_t count = static_cast<uint32_t>((col.last - col.first) * (row.last - row.first));
      for (int c = 0; c < 4; ++c)
        line[x * 4 + c] = static_cast<uint8_t>((sums[static_cast<size_t>(x) * 4 + static_cast<size_t>(c)] + count / 2) / count);
    }
  }
  SDL_UnlockSurface(from);
  return out;
}

// Needs a positive height and aspect. For 1000 × 1000 at 0.66046 the used width is 660.46,
// starting at x = 169.77; the fractions stay until Spans floors them.
PictureCrop CentredCrop(int width, int height, float aspect) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  if (w / h > aspect) {
    const float used = h * aspect;
    return {(w - used) / 2, 0, used, h};
  }
  const float used = w / aspect;
  return {0, (h - used) / 2, w, used};
}

// The output size is fixed, so a picture smaller than the thumbnail is enlarged by repeating
// pixels.
eng::SurfacePtr Tailor(SDL_Surface& source) {
  if (source.w <= 0 || source.h <= 0) return nullptr;
  return ResampleCrop(source, CentredCrop(source.w, source.h, kCardWidthOverHeight), kThumbnailWidth, kThumbnailHeight);
}

eng::SurfacePtr ScaleDownToShortSide(SDL_Surface& source, int shortSide) {
  if (source.w <= 0 || source.h <= 0 || shortSide <= 0) return nullptr;
  const int shorter = std::min(source.w, source.h);
  // Capped at 1, so nothing is enlarged: 4000 × 3000 with shortSide 1080 scales by 0.36 to 1440 ×
  // 1080.
  const double scale = shorter > shortSide ? static_cast<double>(shortSide) / shorter : 1.0;
  const int w = std::max(1, static_cast<int>(std::lround(source.w * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(source.h * scale)));
  // At scale 1 each span covers exactly one pixel, which makes the resampling a plain copy.
  return ResampleCrop(source, {0, 0, static_cast<float>(source.w), static_cast<float>(source.h)}, w, h);
}
