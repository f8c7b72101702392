#pragma once
// Draws a scene: the tree in order, alpha multiplied down the tree by CanvasGroups, images (plain
// or nine-slice), texts, particle bursts, clipped by RectMasks. An accelerated renderer gets the
// quads through SDL_Renderer; on a software renderer the engine composites the frame itself
// (SoftRaster) and SDL only copies the finished picture, or, headless, the picture stays in a
// buffer of the screen's size. A frame in which the scene did not change is not redrawn.
#include <SDL.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/soft_raster.h"
#include "engine/surface.h"
#include "engine/texture.h"

namespace eng {

class Scene;
class Node;
class Text;

class Renderer {
 public:
  // Where a drawn frame goes: to the SDL renderer's output, or (headless) only into an ARGB8888
  // buffer held here, made again whenever the screen size changes.
  enum class Output { Sdl, Memory };
  // Draws with `renderer`, which must outlive the Renderer. With Output::Memory every frame is
  // composited and `renderer` only makes textures.
  explicit Renderer(SDL_Renderer* renderer, Output output = Output::Sdl);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  SDL_Renderer* sdl() const { return renderer_; }
  // Whether the engine composites frames itself (the renderer is a software one).
  bool compositing() const { return raster_ != nullptr; }
  // Draws with another of the compositor's kernels (for measuring them side by side); nothing
  // when the renderer does not composite.
  void UseSoftKernel(SoftKernel kernel);

  // Draws the scene when it changed since the last drawn frame (or when forced) and answers
  // whether it drew. The picture covers the scene's screen size from the output's top-left corner
  // (cut to the SDL output; in memory, the buffer is the screen's size). The caller presents. A
  // buffer that cannot be made is logged and the frame is not kept.
  bool Render(Scene& scene, bool force = false);
  // The last drawn picture as an RGBA PNG of the drawn size; logs the reason and answers false
  // on failure (in memory, also when no frame is kept), a file not written to the last byte
  // included.
  bool SavePng(const std::filesystem::path& file) const;
  // Number of quads the last drawn frame sent.
  size_t quads_drawn() const { return quads_; }
  // The window's pixels may be lost (it was resized, shown again or exposed): the next frame is
  // drawn whole.
  void WindowLost() { window_lost_ = true; }
  uint64_t frames_drawn() const { return frames_drawn_; }
  Color clear_color = {0.05f, 0.35f, 0.18f, 1};

 private:
  struct Context {
    Affine transform;
    float alpha = 1;
    SDL_Rect clip{0, 0, 0, 0};
    bool clipped = false;
  };
  void DrawNode(Node& node, const Context& parent);
  void DrawImage(Node& node, const Context& ctx);
  void DrawText(Node& node, Text& text, const Context& ctx);
  void DrawParticles(Node& node, const Context& ctx);
  void ClipTo(const Node& node, Context& ctx) const;
  // One textured (or, without a texture, solid) quad: the cell of the picture rectangle `whole`.
  void Quad(const Texture* tex, SDL_Rect src, const Affine& m, Rect whole, SoftCell cell, Color c, const Context& ctx);
  void SdlQuad(SDL_Texture* tex, int texW, int texH, SDL_Rect src, const Affine& m, Rect local, Color c);
  SDL_Point OutputSize(const Scene& scene) const;
  void Composite(int w, int h);
  void CompositeInMemory(int w, int h);
  // The window's framebuffer when the frame can be composited straight into it, else null.
  SDL_Surface* WindowSurface(int w, int h) const;
  void DiscardFrame();
  void SetClip(const Context& ctx);
  Vec2 ToScreen(Vec2 world) const { return {half_.x + world.x, half_.y - world.y}; }

  bool window_lost_ = true;
  struct TextTexture {
    uint64_t revision = 0;
    std::shared_ptr<Texture> texture;
    Handle<Text> owner;
  };
  std::shared_ptr<Texture> TextureFor(Text& text);

  struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  };
  // The last drawn picture, RGBA in memory order; null (SDL's error set) when there is none.
  SurfacePtr FrameAsRgba() const;

  SDL_Renderer* renderer_;
  Output output_;
  std::unique_ptr<SoftRaster> raster_;  // set on a software renderer and in memory
  std::unique_ptr<SDL_Texture, TextureDeleter> frame_;  // the composited picture, handed to SDL
  int frame_w_ = 0, frame_h_ = 0;
  SurfacePtr memory_frame_;  // in memory: the last drawn frame, or none
  SDL_Point refused_size_{-1, -1};  // the last buffer size that could not be made (logged once)
  Vec2 half_;
  uint64_t drawn_revision_ = ~0ull;
  Vec2 drawn_size_{-1, -1};
  size_t quads_ = 0;
  uint64_t frames_drawn_ = 0;
  std::map<const Text*, TextTexture> text_textures_;
};

}  // namespace eng
