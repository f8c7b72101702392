#pragma once
// The compositor used on a software renderer: it draws affine textured quads into a 32-bit frame
// itself (bilinear sampling from a mip level chosen by the minification, premultiplied alpha,
// colour modulation, smoothed edges on turned quads, clip rectangles), many rows at once on a
// few worker threads. SDL then only copies the finished frame.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace eng {

// Premultiplied ARGB8888 pixels with one spare zero column and row, so the second bilinear tap
// of the last texel never leaves the buffer.
struct PngPicture;

class SoftImage {
 public:
  SoftImage() = default;
  SoftImage(int width, int height);
  // The surface's pixels in any format, premultiplied; empty (SDL error set) when SDL cannot
  // convert them or the surface is beyond the picture limits (picture_limits.h).
  static SoftImage FromSurface(SDL_Surface& surface);
  // The picture at half the size, each texel the mean of a 2x2 block.
  SoftImage Half() const;
  // Half() applied `times` times.
  SoftImage Halved(int times) const;
  // A straight-alpha ARGB8888 surface of the pixels, owned by the caller; null on failure.
  SDL_Surface* ToSurface() const;

  bool empty() const { return pixels_.empty(); }
  // Whether every texel was fully opaque when read from a surface (an image filled through row()
  // counts as not opaque).
  bool opaque() const { return opaque_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }  // in pixels
  // Row y, indexed by column. In a part (SoftMips::LevelAround) only the rows and columns of its
  // rectangle are there.
  uint32_t* row(int y) { return pixels_.data() + (static_cast<ptrdiff_t>(y) * stride_ - shift_); }
  const uint32_t* row(int y) const { return pixels_.data() + (static_cast<ptrdiff_t>(y) * stride_ - shift_); }

 private:
  friend PngPicture ReadPng(const std::filesystem::path& file, int level, std::string& error);
  friend class SoftMips;
  // A part of a picture of `width` x `height` texels that holds the texels of `rect` alone (with
  // a spare zero column and row): sized as the whole picture, read only inside `rect`.
  static SoftImage Part(int width, int height, SDL_Rect rect);
  // Fills the texels of `rect` of this part as Half() makes them from `finer`, the whole level
  // above or a part of it holding the texels they are made of.
  void HalfOf(const SoftImage& finer, SDL_Rect rect);
  ptrdiff_t shift_ = 0;  // where row 0, column 0 would lie before the pixels: a part's origin
  int width_ = 0, height_ = 0, stride_ = 0;
  bool opaque_ = false;
  std::vector<uint32_t> pixels_;
};

// A PNG file read for drawing: the pixels of one mip level and the whole picture's size.
struct PngPicture {
  SoftImage image;
  int width = 0, height = 0;
  int level = 0;  // the level `image` is (at most the level asked for: no side drops below 1)
};

// Whether the file starts with the PNG signature.
bool IsPngFile(const std::filesystem::path& file);
// A PNG file's pixels, premultiplied, at mip level `level`: halved that many times on each side,
// each texel the mean of its block as SoftImage::Half makes it, while the rows are read, so the
// full-size picture is never held. An empty image with `error` set when the file cannot be read
// or is not a PNG picture of at most 16384 texels a side and 64 Mi texels.
PngPicture ReadPng(const std::filesystem::path& file, int level, std::string& error);

// A picture and its halved versions, each made the first time it is asked for. Not safe to use
// from several threads while levels are still being made; the compositor makes them while
// recording, before any worker reads.
class SoftMips {
 public:
  explicit SoftMips(SoftImage base);
  // A picture of `width` x `height` texels of which only level `baseLevel` (given as `base`)
  // and the smaller ones are kept: the finer levels answer the base level, so a picture known
  // to be drawn small never holds its full size.
  SoftMips(SoftImage base, int baseLevel, int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  int base_level() const { return base_level_; }
  // Told apart from every other picture made in this run, even one made later at the same
  // address: a frame compares its quads by it.
  uint64_t serial() const { return serial_; }
  // Level 0 is the picture itself; a level past the smallest answers the smallest, one finer
  // than the base level answers the base level.
  const SoftImage& Level(int level);
  // Level `level` for drawing the texels of `area` (of that level) and a texel or two around it:
  // the whole level where it is made or where the area is much of it; else a part of it around
  // the area, made the first time and kept, so that a small cell of a large atlas drawn smaller
  // does not make the whole level. The texels are those Level would give.
  const SoftImage& LevelAround(int level, SDL_Rect area);
  // The size in texels of level `level` (as Level(level) has it), without making it.
  int LevelWidth(int level) const;
  int LevelHeight(int level) const;
  // The last level there can be (halving stops below two texels on the short side).
  int max_level() const { return max_level_; }
  // The largest rectangle found (not always the largest there is) of fully opaque texels of
  // `level` inside `area` (texels of that level) and through its middle; empty when there is none.
  // Kept per level and area once asked for: a few rectangles per picture.
  SDL_Rect OpaqueCore(int level, SDL_Rect area);

 private:
  struct Part {
    int level = 0;
    SDL_Rect rect{};
    std::unique_ptr<SoftImage> image;
  };
  // Level `level` (not made whole) over `rect`, from the level above it whole or in part.
  SoftImage MakePart(int level, SDL_Rect rect) const;
  std::vector<std::unique_ptr<SoftImage>> levels_;  // from the base level down
  std::vector<Part> parts_;
  std::map<std::array<int, 5>, SDL_Rect> cores_;   // by level and area
  int width_ = 0, height_ = 0;
  int base_level_ = 0;
  int max_level_ = 0;
  uint64_t serial_ = 0;
};

// The last mip level a picture of that size has: halving stops below two texels on the short
// side, and after twelve halvings.
int DeepestMipLevel(int width, int height);

// The mip level the compositor draws from when `texels` texels of a picture cover `pixels`
// pixels of the frame (0 when it is drawn at full size or larger).
int MipLevelFor(double texels, double pixels);

// Which part of a picture's rectangle a quad covers, as fractions of it: s from the left edge,
// t from the top. Neighbouring nine-slice cells pass the same numbers for their shared edge, so
// every pixel along it is drawn exactly once.
struct SoftCell {
  float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
};

// One quad to composite.
struct SoftQuad {
  Affine to_screen;        // local units to frame pixels (x right, y down)
  Rect whole;              // the picture's rectangle in local units (y up)
  SoftCell cell;           // the part of it drawn
  SoftMips* texture = nullptr;  // null draws the tint as a solid colour
  SDL_Rect src{0, 0, 0, 0};     // texels of the cell, y down
  Color tint = Color::White();  // straight colour and alpha multiplied into the texels
  SDL_Rect clip{0, 0, 0, 0};    // frame pixels that may change
};

// The pixel kernels the compositor can run: the plain C++ ones (phones, and any CPU without
// SSE2), SSE2 two pixels at a time, AVX2 four, AVX-512 eight along upright rows (its other spans
// are AVX2's); all give identical pixels. Pixman draws the same quads through its own affine
// bilinear compositing, for comparison (its edges and rounding differ slightly). Best is the
// fastest of ours that the CPU runs.
enum class SoftKernel { Best, Plain, Sse2, Avx2, Pixman, Avx512 };

// Records one frame's quads in drawing order and draws them into a caller's frame buffer.
class SoftRaster {
 public:
  // `threads` counts the calling thread; 0 picks from the machine's cores. A kernel the build or
  // CPU lacks falls back to the next simpler one.
  explicit SoftRaster(int threads = 0, SoftKernel kernel = SoftKernel::Best);
  ~SoftRaster();
  SoftRaster(const SoftRaster&) = delete;
  SoftRaster& operator=(const SoftRaster&) = delete;

  // Starts a frame of this size, cleared to `clear` (ARGB8888, stored as given).
  void Begin(int width, int height, uint32_t clear);
  // Queues a quad; its texture must stay alive until Finish. Degenerate quads are dropped. A
  // picture is sampled from a level no larger than kMaxPictureSide a side (coarser than its
  // minification asks for when need be), and not drawn when it has no such level.
  void Add(const SoftQuad& quad);
  // Draws the frame into `pixels` (ARGB8888, `pitch` bytes per row) and forgets the quads. With
  // `kept`, the buffer still holds the frame this raster drew into it last: where the size and
  // clear colour are the same, only the strips of rows that a changed, added or removed quad
  // touches are drawn again (each such strip on its own, however far apart, and only in the
  // columns those quads reach in it), giving the same bytes as drawing them all.
  void Finish(void* pixels, int pitch, bool kept = false);
  // Rows the last Finish drew.
  int rows_drawn() const { return rows_drawn_; }
  // The kernel that draws: the one asked for, or what it fell back to.
  SoftKernel kernel() const { return kernel_; }
  // Whether the pixels of a quad that a later quad covers with opaque samples are skipped, and a
  // quad's own opaque samples written without reading the frame (on by default: the picture is
  // the same either way; off only to show that it is).
  void SkipHidden(bool on) { skip_hidden_ = on; }
  static SoftKernel Available(SoftKernel asked);

 private:
  struct Command;
  struct QuadKey;
  class Workers;
  // Pixel runs [first, second) of a row, sorted, apart.
  using Cuts = std::vector<std::pair<int, int>>;
  // The columns [x0, x1) of one strip of rows.
  struct StripPart {
    int strip, x0, x1;
  };
  void DrawStrip(const StripPart& part, uint8_t* pixels, int pitch) const;
  // The quads with opaque pixels in a strip (indices, in drawing order) and those pixels, row by
  // row: spans[k * rows + y - y0] for the k-th.
  struct StripCovers {
    const std::vector<size_t>& commands;
    const Cuts& spans;
    int y0, rows;
  };
  // Calls draw(y, cuts) for the rows [ya, yb) of the strip with the runs of [xa, xb) that its
  // covers from the `first` on hide in row y, but for the rows they hide whole; `mine` and
  // `cuts` are scratch.
  template <class Draw>
  void ForRowsOutsideCovers(const StripCovers& strip, size_t first, int xa, int xb, int ya, int yb,
                            std::vector<size_t>& mine, Cuts& cuts, const Draw& draw) const;
  void DrawStripWithPixman(int ya, int yb, uint8_t* pixels, int pitch) const;
  static std::array<Vec2, 4> CellCorners(const SoftQuad& q);
  // Appends the parts of strips that the quads differing from the last frame's touch, in order
  // of strip and column, apart.
  void ChangedParts(std::vector<StripPart>& parts) const;
  bool SameFrameAsLast(const void* pixels, int pitch) const;

  int width_ = 0, height_ = 0;
  uint32_t clear_ = 0;
  int threads_;
  SoftKernel kernel_;
  std::vector<Command> commands_;
  std::vector<QuadKey> keys_, last_keys_;  // this frame's quads and the last drawn frame's
  const void* last_pixels_ = nullptr;
  int last_pitch_ = 0, last_width_ = -1, last_height_ = -1;
  uint32_t last_clear_ = 0;
  int rows_drawn_ = 0;
  bool skip_hidden_ = true;
  std::vector<StripPart> parts_;  // what this Finish draws (kept to spare an allocation a frame)
  std::unique_ptr<Workers> workers_;
};

// Whether SDL draws with this renderer on the CPU (the case the compositor is for).
bool IsSoftwareRenderer(SDL_Renderer* renderer);

}  // namespace eng
