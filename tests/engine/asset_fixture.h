#pragma once
// Small asset folders written by the tests themselves: PNG pictures, text files, and a software
// renderer that needs no window.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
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
