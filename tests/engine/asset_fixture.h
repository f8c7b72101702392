#pragma once
// Small asset folders written by the tests themselves: PNG pictures, text files, and a software
// renderer that needs no window.
#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <filesystem>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace fixture {

inline void WriteText(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A w x h picture filled with `fill`, with pixel (0, 0) set to `corner` so a test can tell
// the picture's orientation and that its pixels were decoded.
inline void WritePng(const std::filesystem::path& file, int w, int h, SDL_Color fill = {255, 255, 255, 255},
                     SDL_Color corner = {255, 0, 0, 255}) {
  std::filesystem::create_directories(file.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, fill.r, fill.g, fill.b, fill.a));
  const SDL_Rect first{0, 0, 1, 1};
  SDL_FillRect(s, &first, SDL_MapRGBA(s->format, corner.r, corner.g, corner.b, corner.a));
  ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
}

// Only the signature and the header chunk of a PNG file declaring a w x h picture: enough for
// whatever reads sizes, and a decoder that gets that far finds no pixels.
inline void WritePngHeader(const std::filesystem::path& file, uint32_t w, uint32_t h) {
  auto be = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  const std::string chunk = "IHDR" + be(w) + be(h) + std::string("\x08\x06\x00\x00\x00", 5);
  const auto crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size())));
  std::ofstream(file, std::ios::binary) << "\x89PNG\r\n\x1a\n" << be(13) << chunk << be(crc);
}

// Only the start of a baseline JPEG file declaring a w x h picture, up to its frame header.
inline void WriteJpegHeader(const std::filesystem::path& file, uint16_t w, uint16_t h) {
  auto be = [](uint16_t v) { return std::string{char(v >> 8), char(v)}; };
  std::ofstream(file, std::ios::binary) << std::string("\xFF\xD8\xFF\xC0", 4) << be(17) << '\x08' << be(h) << be(w)
                                        << std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
}

// A w x h picture in any format SDL can write: "png", "jpg" or "bmp".
inline void WritePicture(const std::filesystem::path& file, int w, int h, std::string_view format) {
  std::filesystem::create_directories(file.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
  const std::string path = file.string();
  const int written = format == "jpg" ? IMG_SaveJPG(s, path.c_str(), 90)
                      : format == "bmp" ? SDL_SaveBMP(s, path.c_str())
                                        : IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  ASSERT_EQ(written, 0) << SDL_GetError();
}

// A software renderer drawing into a memory surface.
class SoftwareRenderer {
 public:
  SoftwareRenderer() {
    target_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = target_ ? SDL_CreateSoftwareRenderer(target_) : nullptr;
  }
  ~SoftwareRenderer() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (target_) SDL_FreeSurface(target_);
  }
  SoftwareRenderer(const SoftwareRenderer&) = delete;
  SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;
  SDL_Renderer* get() const { return renderer_; }

 private:
  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace fixture
