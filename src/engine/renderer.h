#pragma once
// Draws a scene through SDL_Renderer: the tree in order, alpha multiplied down the tree by
// CanvasGroups, images (plain or nine-slice), texts, particle bursts, clipped by RectMasks.
// A frame in which the scene did not change is not redrawn.
#include <SDL.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/texture.h"

namespace eng {

class Scene;
class Node;
class Text;

class Renderer {
 public:
  explicit Renderer(SDL_Renderer* renderer) : renderer_(renderer) {}
  SDL_Renderer* sdl() const { return renderer_; }

  // Draws the scene when it changed since the last drawn frame (or when forced) and answers
  // whether it drew. The caller presents.
  bool Render(Scene& scene, bool force = false);
  // The last drawn picture as a PNG; logs and answers false on failure.
  bool SavePng(const std::filesystem::path& file) const;
  // Number of quads the last drawn frame sent.
  size_t quads_drawn() const { return quads_; }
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
  void Quad(SDL_Texture* tex, int texW, int texH, SDL_Rect src, const Affine& m, Rect local, Color c);
  void SetClip(const Context& ctx);
  Vec2 ToScreen(Vec2 world) const { return {half_.x + world.x, half_.y - world.y}; }

  struct TextTexture {
    uint64_t revision = 0;
    std::shared_ptr<Texture> texture;
    Handle<Text> owner;
  };
  std::shared_ptr<Texture> TextureFor(Text& text);

  SDL_Renderer* renderer_;
  Vec2 half_;
  uint64_t drawn_revision_ = ~0ull;
  Vec2 drawn_size_{-1, -1};
  size_t quads_ = 0;
  uint64_t frames_drawn_ = 0;
  std::map<const Text*, TextTexture> text_textures_;
};

}  // namespace eng
