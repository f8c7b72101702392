#include "atlas.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>

namespace artbuild {
namespace {

constexpr int kGutter = 2;
constexpr int kMaxSheet = 4096;

struct Placement {
  int x = 0;
  int y = 0;
};

// Skyline packing in order of decreasing height: each picture goes where its top ends lowest
// (leftmost among equals), over the highest point of the columns it spans. Answers the sheet
// height for `width`.
int PackSkyline(const std::vector<Size>& sizes, const std::vector<size_t>& order, int width,
                std::vector<Placement>& out) {
  std::vector<int> heights(static_cast<size_t>(width), 0);
  int sheet = 0;
  for (size_t i : order) {
    const int w = sizes[i].w + 2 * kGutter, h = sizes[i].h + 2 * kGutter;
    int bestTop = -1, bestX = 0, bestY = 0;
    for (int x = 0; x + w <= width; ++x) {
      // Only where the skyline steps can a lower place begin.
      if (x > 0 && heights[static_cast<size_t>(x)] == heights[static_cast<size_t>(x - 1)]) continue;
      const int y = *std::max_element(heights.begin() + x, heights.begin() + x + w);
      if (bestTop < 0 || y + h < bestTop) bestTop = y + h, bestX = x, bestY = y;
    }
    if (bestTop < 0) return kMaxSheet + 1;  // wider than the sheet
    std::fill(heights.begin() + bestX, heights.begin() + bestX + w, bestTop);
    out[i] = {bestX + kGutter, bestY + kGutter};
    sheet = std::max(sheet, bestTop);
  }
  return sheet;
}

struct Layout {
  Size sheet;
  std::vector<Placement> places;
};

// The width whose packing takes the fewest pixels (every one is decoded and kept while the atlas
// shows), and among those within 1 % of the fewest the squarest; never more than twice as long
// as wide, which any texture limit that fits the area also fits.
Layout ChooseLayout(const std::vector<Size>& sizes) {
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a].h > sizes[b].h; });
  int widest = 0;
  for (const Size& s : sizes) widest = std::max(widest, s.w + 2 * kGutter);
  std::vector<Size> sheets;
  std::vector<Placement> places(sizes.size());
  for (int width = std::max(widest, 16); width <= kMaxSheet; width += 16) {
    const int height = PackSkyline(sizes, order, width, places);
    if (height <= kMaxSheet && std::max(width, height) <= 2 * std::min(width, height)) sheets.push_back({width, height});
  }
  if (sheets.empty()) throw std::runtime_error("atlas does not fit a 4096x4096 sheet");
  const auto area = [](Size s) { return static_cast<long>(s.w) * s.h; };
  const long fewest = area(*std::min_element(sheets.begin(), sheets.end(), [&](Size a, Size b) { return area(a) < area(b); }));
  Size chosen{};
  for (const Size& s : sheets)
    if (area(s) * 100 <= fewest * 101 && (chosen.w == 0 || std::max(s.w, s.h) < std::max(chosen.w, chosen.h))) chosen = s;
  Layout layout{chosen, std::vector<Placement>(sizes.size())};
  PackSkyline(sizes, order, chosen.w, layout.places);
  return layout;
}

// Repeats the outermost rows and columns of the rectangle into its gutter.
void ExtrudeEdges(uint32_t* data, int stride, Placement at, Size size) {
  auto pixel = [&](int x, int y) -> uint32_t& { return data[y * stride + x]; };
  for (int y = at.y; y < at.y + size.h; ++y) {
    for (int g = 1; g <= kGutter; ++g) {
      pixel(at.x - g, y) = pixel(at.x, y);
      pixel(at.x + size.w - 1 + g, y) = pixel(at.x + size.w - 1, y);
    }
  }
  for (int g = 1; g <= kGutter; ++g) {
    for (int x = at.x - kGutter; x < at.x + size.w + kGutter; ++x) {
      pixel(x, at.y - g) = pixel(x, at.y);
      pixel(x, at.y + size.h - 1 + g) = pixel(x, at.y + size.h - 1);
    }
  }
}

void Blit(cairo_surface_t* sheet, cairo_surface_t* picture, Placement at) {
  cairo_t* cr = cairo_create(sheet);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, picture, at.x, at.y);
  const Size size = SizeOf(picture);
  cairo_rectangle(cr, at.x, at.y, size.w, size.h);
  cairo_fill(cr);
  cairo_destroy(cr);
}

}  // namespace

Atlas PackAtlas(const std::vector<AtlasEntry>& entries) {
  std::vector<Size> sizes;
  for (const AtlasEntry& e : entries) sizes.push_back(SizeOf(e.picture.get()));
  const Layout layout = ChooseLayout(sizes);
  Atlas atlas{MakePicture(layout.sheet), {{"sprites", nlohmann::ordered_json::array()}}};
  cairo_surface_t* sheet = atlas.sheet.get();
  for (size_t i = 0; i < entries.size(); ++i) Blit(sheet, entries[i].picture.get(), layout.places[i]);
  cairo_surface_flush(sheet);
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(sheet));
  const int stride = cairo_image_surface_get_stride(sheet) / 4;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Placement at = layout.places[i];
    ExtrudeEdges(data, stride, at, sizes[i]);
    nlohmann::ordered_json rect = {{"name", entries[i].name}, {"x", at.x}, {"y", at.y}, {"w", sizes[i].w}, {"h", sizes[i].h}};
    if (entries[i].border) rect["border"] = *entries[i].border;
    atlas.rects["sprites"].push_back(rect);
  }
  cairo_surface_mark_dirty(sheet);
  return atlas;
}

}  // namespace artbuild
