/*
 * Writes small PNG files with libpng, reads them with eng::ReadPng whole or reduced, and compares
 * the texels with SDL_image's decoder, with repeated halving or with a plain file of the same
 * pattern. Damaged files and bare headers must give an error and no pixels. The later tests put
 * such pictures into a small bundle and follow the reduced levels through eng::Assets, where
 * sprites keep the measures of the whole picture while the texels held may be coarser.
 */
#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "engine/assets.h"
#include "engine/soft_raster.h"
#include "support/harness.h"

namespace {
namespace fs = std::filesystem;
using eng::PngPicture;
using eng::ReadPng;
using eng::SoftImage;

// Straight RGBA texels of a w x h test picture: gradients, a transparent band and a few
// half-transparent texels, so premultiplying and averaging both show.
std::vector<uint8_t> Pattern(int w, int h) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      // Red runs from 0 at the left edge to 255 at the right; the max keeps a picture one texel
      // wide from dividing by zero.
      p[0] = static_cast<uint8_t>(x * 255 / std::max(w - 1, 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(h - 1, 1));
      p[2] = static_cast<uint8_t>((x * 7 + y * 13) & 255);
      // Row 1 is the transparent band; elsewhere alpha is 128 on every third diagonal, so (0,0)
      // has 128 and (1,0) has 255. Transparent texels keep their colours, so a reader that failed
      // to premultiply would show.
      p[3] = y == 1 ? 0 : (x + y) % 3 == 0 ? 128 : 255;
    }
  return rgba;
}

// Writes the pattern through libpng's simple writer in the given sample format.
void WriteSimple(const fs::path& file, int w, int h, png_uint_32 format) {
  const std::vector<uint8_t> rgba = Pattern(w, h);
  png_image image{};
  // libpng's simplified interface needs the version filled in and the other fields zeroed before
  // use.
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = format;
  // The size is in bytes, so it already allows for formats whose samples take two bytes.
  std::vector<uint8_t> samples(PNG_IMAGE_SIZE(image));
  const int channels = PNG_IMAGE_PIXEL_CHANNELS(format);
  const bool wide = format & PNG_FORMAT_FLAG_LINEAR;
  for (int i = 0; i < w * h; ++i) {
    const uint8_t* p = &rgba[static_cast<size_t>(i) * 4];
    const uint8_t grey = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
    uint8_t values[4];
    // Alpha is filled in even for formats without it; the loop below copies only the first
    // `channels` values, so it is dropped there.
    if (channels >= 3) values[0] = p[0], values[1] = p[1], values[2] = p[2], values[3] = p[3];
    else values[0] = grey, values[1] = p[3];
    for (int c = 0; c < channels; ++c) {
      // Multiplying by 257 spreads 0..255 exactly over 0..65535: 255 becomes 65535 and 128 becomes
      // 32896.
      if (wide) reinterpret_cast<uint16_t*>(samples.data())[i * channels + c] = static_cast<uint16_t>(values[c] * 257);
      else samples[static_cast<size_t>(i) * channels + c] = values[c];
    }
  }
  // The zeros ask for no conversion to 8 bits and for tightly packed rows. A failed ASSERT leaves
  // only this helper, and the calling test runs on.
  ASSERT_TRUE(png_image_write_to_file(&image, file.string().c_str(), 0, samples.data(), 0, nullptr)) << image.message;
}

// Writes the pattern as an interlaced 8-bit RGBA file, which the simple writer cannot make.
void WriteInterlaced(const fs::path& file, int w, int h) {
  std::vector<uint8_t> rgba = Pattern(w, h);
  std::FILE* f = std::fopen(file.string().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // These pointers lead into rgba, which must stay alive and unmoved until the file is written.
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[static_cast<size_t>(y)] = &rgba[static_cast<size_t>(y) * w * 4];
  // libpng reports an error by jumping back here with a non-zero value; writing is then skipped,
  // and both ways go on to the clean-up below.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// A file holding only a signature and a header chunk claiming this size.

// The texels SDL's own decoder gives for the file, converted the compositor's usual way.
SoftImage ThroughSurface(const fs::path& file) {
  SDL_Surface* s = IMG_Load(file.string().c_str());
  EXPECT_NE(s, nullptr) << IMG_GetError();
  // EXPECT_NE records the failure but does not return, so null has to be caught before it is
  // dereferenced. The empty image then counts as a difference of 256 against any real picture.
  if (!s) return {};
  SoftImage image = SoftImage::FromSurface(*s);
  SDL_FreeSurface(s);
  return image;
}

// Largest per-channel difference between two images of the same size (256 when sizes differ).
int MaxDifference(const SoftImage& a, const SoftImage& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a.row(y)[x] >> shift) & 255) - int((b.row(y)[x] >> shift) & 255)));
  return worst;
}

class PngImageTest : public ::testing::Test {
 protected:
  fs::path File(const std::string& name) const { return temp_.path() / name; }
  testing_support::TempDir temp_;
};

TEST_F(PngImageTest, EverySampleFormatReadsAsTheSurfaceDecoderReadsIt) {
  struct Case {
    const char* name;
    png_uint_32 format;
    // True for the formats without an alpha channel, in which the pattern's transparent texels are
    // lost.
    bool opaque;
  };
  const Case cases[] = {
      {"rgba", PNG_FORMAT_RGBA, false},
      {"rgb", PNG_FORMAT_RGB, true},
      {"grey", PNG_FORMAT_GRAY, true},
      {"grey-alpha", PNG_FORMAT_GA, false},
      {"rgba-16", PNG_FORMAT_LINEAR_RGB_ALPHA, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = File(std::string(c.name) + ".png");
    WriteSimple(file, 9, 7, c.format);
    std::string error;
    const PngPicture png = ReadPng(file, 0, error);
    ASSERT_FALSE(png.image.empty()) << error;
    EXPECT_EQ(png.width, 9);
    EXPECT_EQ(png.height, 7);
    EXPECT_EQ(png.level, 0);
    EXPECT_EQ(png.image.opaque(), c.opaque);
    // 16-bit samples may round differently on the way down to 8 bits.
    EXPECT_LE(MaxDifference(png.image, ThroughSurface(file)), c.format & PNG_FORMAT_FLAG_LINEAR ? 1 : 0);
  }
}

TEST_F(PngImageTest, AReducedReadMatchesHalvingTheWholePicture) {
  struct Case {
    int w, h, asked;
    // The level and size the read must answer; the level can be lower than the one asked for.
    int level, outW, outH;
  };
  // Each halving rounds down, so 37x23 becomes 18x11, 9x5 and 4x2. 5x3 stops at 2x1 although level
  // 6 is asked, because another halving would bring the height to 0.
  const Case cases[] = {
      {37, 23, 1, 1, 18, 11},
      {37, 23, 2, 2, 9, 5},
      {37, 23, 3, 3, 4, 2},
      {5, 3, 6, 1, 2, 1},  // no side drops below one texel
  };
  const fs::path file = File("odd.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " asked level " + std::to_string(c.asked));
    WriteSimple(file, c.w, c.h, PNG_FORMAT_RGBA);
    std::string error;
    const PngPicture whole = ReadPng(file, 0, error);
    const PngPicture reduced = ReadPng(file, c.asked, error);
    ASSERT_FALSE(reduced.image.empty()) << error;
    EXPECT_EQ(reduced.level, c.level);
    // Width and height go on giving the size of the whole picture; only the image itself is
    // smaller.
    EXPECT_EQ(reduced.width, c.w);
    EXPECT_EQ(reduced.height, c.h);
    EXPECT_EQ(reduced.image.width(), c.outW);
    EXPECT_EQ(reduced.image.height(), c.outH);
    // Halving level by level rounds at every step; one block average rounds once.
    EXPECT_LE(MaxDifference(reduced.image, whole.image.Halved(c.level)), c.level);
  }
}

TEST_F(PngImageTest, InterlacedFilesReadAtAnyLevel) {
  WriteSimple(File("plain.png"), 12, 10, PNG_FORMAT_RGBA);
  WriteInterlaced(File("interlaced.png"), 12, 10);
  std::string error;
  for (int level : {0, 1}) {
    SCOPED_TRACE(level);
    const PngPicture plain = ReadPng(File("plain.png"), level, error);
    const PngPicture interlaced = ReadPng(File("interlaced.png"), level, error);
    ASSERT_FALSE(interlaced.image.empty()) << error;
    EXPECT_EQ(interlaced.level, level);
    // Interlacing changes only the order of the texels in the file, so no difference is allowed at
    // either level.
    EXPECT_EQ(MaxDifference(interlaced.image, plain.image), 0);
  }
}

TEST_F(PngImageTest, BadFilesAnswerAnErrorAndNoPixels) {
  WriteSimple(File("good.png"), 40, 40, PNG_FORMAT_RGBA);
  std::ifstream in(File("good.png"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The first half still begins as a proper PNG, so the damage is met only on reading further.
  std::ofstream(File("truncated.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::string corrupt = bytes;
  // Changes every seventh byte from 60 on, which spares the signature and header chunk in the
  // first 33 bytes as well as the last 20. The file has to be longer than 20 bytes, since the
  // unsigned subtraction would wrap.
  for (size_t i = 60; i < corrupt.size() - 20; i += 7) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
  std::ofstream(File("corrupt.png"), std::ios::binary) << corrupt;
  fixture::WriteText(File("text.png"), "certainly not a picture");
  // Only a header stands behind each claimed size: 20000x4 is long on one side but has just 80,000
  // texels, while 10000x10000 claims 100 million.
  fixture::WritePngHeader(File("wide.png"), 20000, 4);
  fixture::WritePngHeader(File("huge.png"), 10000, 10000);

  for (const char* name : {"missing.png", "truncated.png", "corrupt.png", "text.png", "wide.png", "huge.png"}) {
    // The reduced read is tried as well, because a partly averaged picture must not be handed out
    // either.
    for (int level : {0, 2}) {
      SCOPED_TRACE(std::string(name) + " at level " + std::to_string(level));
      // A new string for each read, so an error text cannot be left over from the file before.
      std::string error;
      const PngPicture png = ReadPng(File(name), level, error);
      EXPECT_TRUE(png.image.empty());
      EXPECT_FALSE(error.empty());
    }
  }
  EXPECT_TRUE(eng::IsPngFile(File("good.png")));
  // This file has a .png name, so the answer has to come from its contents.
  EXPECT_FALSE(eng::IsPngFile(File("text.png")));
}

// An atlas kept at a coarser level draws as the whole sheet: same cell rectangles, the finer
// levels answered by the level kept, and a finer request decodes it again.
TEST_F(PngImageTest, AnAtlasKeptReducedKeepsItsCellsAndReloadsWhenFinerIsWanted) {
  // Assets is given the temporary folder as its root and finds the archive "sheets", with its
  // manifest, under Bundle.
  const fs::path sheets = temp_.path() / "Bundle" / "sheets";
  fs::create_directories(sheets);
  WriteSimple(sheets / "sheet.png", 64, 32, PNG_FORMAT_RGBA);
  fixture::WriteText(sheets / "sheet.json", R"({ "sprites": [ { "name": "cell", "x": 32, "y": 0, "w": 32, "h": 32 } ] })");
  fixture::WriteText(sheets / "manifest.json",
                     R"({ "assets": [ { "name": "sheet", "type": "atlas", "file": "sheet.png", "rects": "sheet.json" } ] })");
  // Declared before assets, which is given its pointer, so that it is destroyed after it.
  fixture::SoftwareRenderer renderer;
  eng::Assets assets(temp_.path(), renderer.get());
  eng::Archive* archive = assets.Open("sheets");
  ASSERT_NE(archive, nullptr);

  archive->Prefetch({"sheet"}, 1);
  ASSERT_EQ(archive->LoadAtlas("sheet", 1).size(), 1u);
  // at() throws on an empty list, so a failed load ends the test instead of reading past the end.
  const eng::SpritePtr coarse = archive->LoadAtlas("sheet", 1).at(0);
  // The rectangle stays in texels of the whole 64x32 sheet, although at level 1 the pixels held
  // are only 32 wide and the cell's half starts at 16.
  EXPECT_EQ(coarse->rect.x, 32);
  EXPECT_EQ(coarse->rect.w, 32);
  EXPECT_EQ(coarse->texture->width(), 64);
  eng::SoftMips* mips = coarse->texture->SoftPixels(renderer.get());
  ASSERT_NE(mips, nullptr);
  EXPECT_EQ(mips->base_level(), 1);
  EXPECT_EQ(mips->Level(0).width(), 32);
  // Level 0 is finer than what is held, so it is answered by the very same image as level 1.
  EXPECT_EQ(&mips->Level(0), &mips->Level(1));
  // A lookup by name takes what is held; a coarser request too.
  EXPECT_EQ(archive->Sprite("sheet/cell"), coarse);
  EXPECT_EQ(archive->LoadAtlas("sheet", 3).at(0), coarse);

  const eng::SpritePtr fine = archive->LoadAtlas("sheet", 0).at(0);
  // Loading a finer level makes a new sprite and leaves the coarse one with its holder, unlike
  // RefineAtlas, which changes the pixels under sprites already given out.
  ASSERT_NE(fine, coarse);
  EXPECT_EQ(fine->rect.x, 32);
  EXPECT_EQ(fine->texture->SoftPixels(renderer.get())->base_level(), 0);
  EXPECT_EQ(fine->texture->SoftPixels(renderer.get())->Level(0).width(), 64);
}

// A reference that takes any detail (a template's "<atlas>/<cell>", a bare sprite name) while a
// prefetch is under way takes the prefetched level instead of decoding the whole picture beside
// it; without a prefetch it is the whole picture as before.
TEST_F(PngImageTest, AReferenceDuringAPrefetchTakesThePrefetchedLevel) {
  const fs::path sheets = temp_.path() / "Bundle" / "sheets";
  fs::create_directories(sheets);
  WriteSimple(sheets / "sheet.png", 64, 32, PNG_FORMAT_RGBA);
  WriteSimple(sheets / "photo.png", 64, 32, PNG_FORMAT_RGBA);
  fixture::WriteText(sheets / "sheet.json", R"({ "sprites": [ { "name": "cell", "x": 32, "y": 0, "w": 32, "h": 32 } ] })");
  fixture::WriteText(sheets / "manifest.json", R"({ "assets": [
      { "name": "sheet", "type": "atlas", "file": "sheet.png", "rects": "sheet.json" },
      { "name": "photo", "type": "sprite", "file": "photo.png" } ] })");
  struct Row {
    const char* name;
    const char* ref;
    bool prefetched;
    // The base level expected: the prefetched 2, or 0 when the reference itself causes the load.
    int level;
  };
  const Row rows[] = {{"an atlas cell, prefetched", "sheet/cell", true, 2},
                      {"a sprite, prefetched", "photo", true, 2},
                      {"an atlas cell, not prefetched", "sheet/cell", false, 0},
                      {"a sprite, not prefetched", "photo", false, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Renderer, assets and archive are new for each row, so nothing loaded by one can answer the
    // next.
    fixture::SoftwareRenderer renderer;
    eng::Assets assets(temp_.path(), renderer.get());
    eng::Archive* archive = assets.Open("sheets");
    ASSERT_NE(archive, nullptr);
    // Nothing waits for the prefetch here, so the reference below may arrive before or after it is
    // done and must get level 2 either way.
    if (r.prefetched) archive->Prefetch({"sheet", "photo"}, 2);
    const eng::SpritePtr sprite = archive->Sprite(r.ref);
    ASSERT_NE(sprite, nullptr);
    eng::SoftMips* mips = sprite->texture->SoftPixels(renderer.get());
    ASSERT_NE(mips, nullptr);
    EXPECT_EQ(mips->base_level(), r.level);
    EXPECT_EQ(sprite->texture->width(), 64) << "it draws as the whole picture";
  }
}

// Refined in place, the cells given out before draw the finer pixels: the screen grew.
TEST_F(PngImageTest, AnAtlasRefinedInPlaceGivesItsCellsTheFinerPixels) {
  const fs::path sheets = temp_.path() / "Bundle" / "sheets";
  fs::create_directories(sheets);
  WriteSimple(sheets / "sheet.png", 64, 32, PNG_FORMAT_RGBA);
  fixture::WriteText(sheets / "sheet.json", R"({ "sprites": [ { "name": "cell", "x": 32, "y": 0, "w": 32, "h": 32 } ] })");
  fixture::WriteText(sheets / "manifest.json",
                     R"({ "assets": [ { "name": "sheet", "type": "atlas", "file": "sheet.png", "rects": "sheet.json" } ] })");
  fixture::SoftwareRenderer renderer;
  eng::Assets assets(temp_.path(), renderer.get());
  eng::Archive* archive = assets.Open("sheets");
  ASSERT_NE(archive, nullptr);
  EXPECT_FALSE(archive->RefineAtlas("sheet", 0)) << "an atlas not loaded has nothing to refine";

  const eng::SpritePtr cell = archive->LoadAtlas("sheet", 2).at(0);
  eng::SoftMips* before = cell->texture->SoftPixels(renderer.get());
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->base_level(), 2);
  // The answer tells whether the atlas is now at least as fine as asked, not whether anything
  // changed.
  EXPECT_TRUE(archive->RefineAtlas("sheet", 3)) << "held finer than asked: nothing to do";
  EXPECT_EQ(cell->texture->SoftPixels(renderer.get())->base_level(), 2);

  ASSERT_TRUE(archive->RefineAtlas("sheet", 0));
  // Asking for level 0 now gives the sprite handed out earlier, so its holders need not fetch it
  // again.
  EXPECT_EQ(archive->LoadAtlas("sheet", 0).at(0), cell);
  // The pixels are asked for again rather than read through `before`, since refining may have
  // replaced them.
  eng::SoftMips* after = cell->texture->SoftPixels(renderer.get());
  EXPECT_EQ(after->base_level(), 0);
  EXPECT_EQ(after->Level(0).width(), 64);
  // Coarser levels now follow from the full picture: two halvings take 64 to 16.
  EXPECT_EQ(after->Level(2).width(), 16);
  EXPECT_EQ(cell->rect.x, 32);
  EXPECT_EQ(cell->texture->width(), 64);
}

}  // namespace
