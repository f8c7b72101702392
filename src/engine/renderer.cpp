/*
 * Draws a scene tree through an SDL renderer, either with SDL's own calls or, when raster_ exists,
 * by handing quads to a software raster that composes the whole frame. Render walks the nodes
 * depth first with a Context passed down by copy, holding transform, alpha and clip; images, texts
 * and particles all end in Quad, which picks the path. On the raster path the quads go in between
 * Begin and Finish, and Composite chooses the pixels they land in: a memory surface, the window's
 * own surface or a streaming texture. FrameAsRgba and SavePng read back the last frame, so they
 * depend on Render having run before.
 */
#include "engine/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/picture_file.h"
#include "engine/scroll_view.h"
#include "engine/scene.h"
#include "engine/text.h"

namespace eng {
namespace {

// Rounds to the nearest step instead of cutting off: 0.5 becomes 127.5 + 0.5 = 128. The clamp
// comes first so that values above 1 cannot overflow the byte.
SDL_Color ToSdl(Color c) {
  auto ch = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

uint32_t ToArgb(SDL_Color c) {
  return static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

// A nine-slice border within the sprite's own side: borders come from asset files.
float BorderWithin(float border, int side) {
  // NaN is tested first because clamp would pass it through. The inner max keeps clamp's upper
  // bound from falling below its lower one, which is undefined.
  return std::isnan(border) ? 0.0f : std::clamp(border, 0.0f, static_cast<float>(std::max(side, 0)));
}

}  // namespace

// Whether raster_ is set decides the drawing path everywhere below: memory output and software
// renderers get one, other renderers draw by SDL calls.
Renderer::Renderer(SDL_Renderer* renderer, Output output) : renderer_(renderer), output_(output) {
  if (output == Output::Memory || IsSoftwareRenderer(renderer)) raster_ = std::make_unique<SoftRaster>();
}

Renderer::~Renderer() = default;

// The size of the drawn area in pixels. Memory output takes the scene's size; otherwise the output
// is capped to it, so a 1280x720 scene on a 1920x1080 output draws 1280x720. A scene size that is
// not positive leaves the output's size uncapped.
SDL_Point Renderer::OutputSize(const Scene& scene) const {
  const Vec2 screen = scene.screen_size();
  const int sw = static_cast<int>(std::lround(screen.x)), sh = static_cast<int>(std::lround(screen.y));
  if (output_ == Output::Memory) return {std::max(sw, 0), std::max(sh, 0)};
  // The scene covers its screen size from the output's top-left corner.
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (screen.x > 0 && screen.y > 0) w = std::min(w, sw), h = std::min(h, sh);
  return {w, h};
}

// Replaces the raster as a whole, so call it between frames: quads added since Begin go with the
// old one. Without a raster it does nothing.
void Renderer::UseSoftKernel(SoftKernel kernel) {
  if (raster_) raster_ = std::make_unique<SoftRaster>(0, kernel);
}

// Answers false when the frame was skipped because neither the scene's revision nor the size
// changed. clear_color takes no part in that check, so changing it alone shows only with `force`
// or at the next drawn frame.
bool Renderer::Render(Scene& scene, bool force) {
  const auto [w, h] = OutputSize(scene);
  const Vec2 size{static_cast<float>(w), static_cast<float>(h)};
  if (!force && scene.revision() == drawn_revision_ && size == drawn_size_) return false;
  // Noted before the walk, so if drawing itself raises the revision, the next call draws again.
  drawn_revision_ = scene.revision();
  drawn_size_ = size;
  // The scene's origin is the middle of the screen with y up; half_ moves it to the top-left
  // corner with y down.
  half_ = {size.x * 0.5f, size.y * 0.5f};
  quads_ = 0;
  // A clip left set on the renderer would also cut the copy of the composed frame, since SetClip
  // does nothing while a raster is in use.
  SDL_RenderSetClipRect(renderer_, nullptr);
  const SDL_Color cc = ToSdl(clear_color);
  if (raster_) {
    raster_->Begin(w, h, ToArgb(cc));
    DrawNode(scene.root(), Context{});
    Composite(w, h);
  } else {
    SDL_SetRenderDrawColor(renderer_, cc.r, cc.g, cc.b, cc.a);
    SDL_RenderClear(renderer_);
    DrawNode(scene.root(), Context{});
    // The last node drawn may have left its clip behind; whatever is drawn after the scene must
    // not be cut by it.
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
  std::erase_if(text_textures_, [](const auto& kv) { return !kv.second.owner.Alive(); });
  ++frames_drawn_;
  return true;
}

void Renderer::DrawNode(Node& node, const Context& parent) {
  if (!node.active_self() || node.destroyed()) return;
  Context ctx = parent;
  ctx.transform = parent.transform * node.LocalAffine();
  if (const auto* group = node.GetComponent<CanvasGroup>()) ctx.alpha *= group->alpha();
  if (ctx.alpha <= 0.0f) return;
  if (node.GetComponent<RectMask>()) ClipTo(node, ctx);
  if (node.GetComponent<Image>()) DrawImage(node, ctx);
  if (auto* text = node.GetComponent<Text>()) DrawText(node, *text, ctx);
  DrawParticles(node, ctx);
  for (size_t i = 0; i < node.ChildCount(); ++i) DrawNode(*node.Child(i), ctx);
}

// Ends a begun frame that has nowhere to go: starting over at 0x0 leaves Finish no pixel to write
// through the null target. Needs raster_.
void Renderer::DiscardFrame() {
  raster_->Begin(0, 0, 0);
  raster_->Finish(nullptr, 0);
}

void Renderer::Composite(int w, int h) {
  if (output_ == Output::Memory) {
    CompositeInMemory(w, h);
    return;
  }
  if (w <= 0 || h <= 0) {
    DiscardFrame();
    return;
  }
  if (SDL_Surface* screen = WindowSurface(w, h)) {
    frame_.reset();  // the window's own pixels take the frame: no copy of it is kept
    // They still hold the last frame, so only the rows that changed are drawn again.
    raster_->Finish(screen->pixels, screen->pitch, !window_lost_);
    window_lost_ = false;
    return;
  }
  if (!frame_ || frame_w_ != w || frame_h_ != h) {
    frame_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h));
    frame_w_ = w, frame_h_ = h;
    // The frame replaces what is on the target; with blending, old pixels would show through
    // wherever its alpha is below 255.
    if (frame_) SDL_SetTextureBlendMode(frame_.get(), SDL_BLENDMODE_NONE);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (!frame_ || SDL_LockTexture(frame_.get(), nullptr, &pixels, &pitch) != 0) {
    LogError(std::string("cannot composite the frame: ") + SDL_GetError());
    DiscardFrame();
    return;
  }
  // Locked texture memory is write-only and need not hold the last frame, so nothing is said here
  // about keeping unchanged rows.
  raster_->Finish(pixels, pitch);
  SDL_UnlockTexture(frame_.get());
  const SDL_Rect area{0, 0, w, h};
  SDL_RenderCopy(renderer_, frame_.get(), nullptr, &area);
}

// A software renderer on a window shows the window's framebuffer surface (presenting copies it
// to the screen): the compositor writes the frame straight into it where its pixels are 32-bit
// with the colour bytes where ours are.
SDL_Surface* Renderer::WindowSurface(int w, int h) const {
  // Composite gets here only with a raster and output other than memory, which means a software
  // renderer. Null sends the frame through the streaming texture instead. A surface larger than
  // the frame will do, as the frame fills its top-left corner.
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  if (!window) return nullptr;
  SDL_Surface* screen = SDL_GetWindowSurface(window);
  if (!screen || screen->w < w || screen->h < h || SDL_MUSTLOCK(screen)) return nullptr;
  const Uint32 format = screen->format->format;
  // RGB888 is also 32 bits a pixel in SDL, with the top byte unused.
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888 ? screen : nullptr;
}

void Renderer::CompositeInMemory(int w, int h) {
  // Freed before the new one is made, so two frames never take memory at once.
  if (memory_frame_ && (memory_frame_->w != w || memory_frame_->h != h)) memory_frame_.reset();
  // The frame of the earlier size is already gone by now, so after an empty frame FrameAsRgba
  // reports that none is kept.
  if (w <= 0 || h <= 0) {
    DiscardFrame();
    return;
  }
  if (!memory_frame_) memory_frame_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!memory_frame_) {
    // Logged once for a run of frames refused at the same size, not on every frame.
    if (refused_size_.x != w || refused_size_.y != h)
      LogError("no frame of " + std::to_string(w) + "x" + std::to_string(h) + " could be made: " + SDL_GetError());
    refused_size_ = {w, h};
    DiscardFrame();
    return;
  }
  // The buffer still holds the last frame (the raster knows when it is another or of another
  // size), so only the strips that changed are drawn again.
  raster_->Finish(memory_frame_->pixels, memory_frame_->pitch, true);
}

// Sets the clip as renderer state for the SDL calls that follow, so each drawing method calls it
// before its quads. The raster needs no such state, as every quad carries its own clip.
void Renderer::SetClip(const Context& ctx) {
  if (!raster_) SDL_RenderSetClipRect(renderer_, ctx.clipped ? &ctx.clip : nullptr);
}

// Draws one cell of the rectangle `whole`, given in the node's space; a null `tex` means plain
// colour. The raster receives the whole rectangle and the cell's fractions, the SDL path only the
// cell's own rectangle.
void Renderer::Quad(const Texture* tex, SDL_Rect src, const Affine& m, Rect whole, SoftCell cell, Color c,
                    const Context& ctx) {
  ++quads_;
  if (raster_) {
    SoftQuad q;
    // Moves the origin to the corner and turns y over. With half_ at (640, 360) and a plain shift
    // of (10, 20), the local point (0, 5) lands at (650, 335).
    q.to_screen = {m.a, m.b, m.tx + half_.x, -m.c, -m.d, half_.y - m.ty};
    q.whole = whole;
    q.cell = cell;
    q.src = src;
    q.tint = c;
    // An unclipped quad gets a clip larger than any real output, so the raster has one case to
    // handle.
    q.clip = ctx.clipped ? ctx.clip : SDL_Rect{0, 0, 1 << 30, 1 << 30};
    if (tex && !(q.texture = tex->SoftPixels(renderer_))) return;
    raster_->Add(q);
    return;
  }
  // t runs down from the top while local y runs up: for a height of 100 at y 0, t from 0 to 0.25
  // gives y 75 and height 25.
  const Rect local{whole.x + cell.s0 * whole.w, whole.y + (1 - cell.t1) * whole.h, (cell.s1 - cell.s0) * whole.w,
                   (cell.t1 - cell.t0) * whole.h};
  SDL_Texture* sdlTex = tex ? tex->get() : nullptr;
  // Passing null on would paint a solid rectangle in place of the missing picture.
  if (tex && !sdlTex) return;
  SdlQuad(sdlTex, tex ? tex->width() : 0, tex ? tex->height() : 0, src, m, local, c);
}

void Renderer::SdlQuad(SDL_Texture* tex, int texW, int texH, SDL_Rect src, const Affine& m, Rect local, Color c) {
  const SDL_Color col = ToSdl(c);
  // Screen-aligned and plainly rotated quads take SDL's copy paths; skewed ones (a turn about x or
  // y combined with one about z) fall back to geometry.
  const float eps = 1e-4f;
  // The lengths of the transformed x and y axes, which are the scales. Their dot product is near
  // zero when they are still at right angles, and a negative determinant means the quad is
  // mirrored.
  const float sx = std::hypot(m.a, m.c), sy = std::hypot(m.b, m.d);
  const bool orthogonal = std::fabs(m.a * m.b + m.c * m.d) <= eps * std::max(1.0f, sx * sy);
  const bool reflected = m.a * m.d - m.b * m.c < 0;
  const Vec2 centre = ToScreen(m.Apply({local.x + local.w * 0.5f, local.y + local.h * 0.5f}));
  if (orthogonal && !reflected && sx > 0 && sy > 0) {
    const SDL_FRect dst{centre.x - local.w * sx * 0.5f, centre.y - local.h * sy * 0.5f, local.w * sx, local.h * sy};
    // In degrees, negated because screen y runs down. Only a quad turned by less than a thousandth
    // of a degree is finished in this branch; others go on to the geometry below.
    const double angle = -std::atan2(m.c, m.a) / kDegToRad;
    if (!tex) {
      if (std::fabs(angle) < 1e-3) {
        SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
        SDL_RenderFillRectF(renderer_, &dst);
        return;
      }
    } else {
      SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
      SDL_SetTextureAlphaMod(tex, col.a);
      if (std::fabs(angle) < 1e-3) {
        SDL_RenderCopyF(renderer_, tex, &src, &dst);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        return;
      }
    }
  }
  // Clockwise on screen from the top left, in the same order as `uv`, so that the top edge, which
  // has the larger local y, meets the first texel row.
  const std::array<Vec2, 4> corners{Vec2{local.x, local.y + local.h}, Vec2{local.x + local.w, local.y + local.h},
                                    Vec2{local.x + local.w, local.y}, Vec2{local.x, local.y}};
  // Texels to fractions of the texture: a source from 16 to 48 in a width of 64 gives 0.25 to
  // 0.75. The zero test avoids dividing by the size of a texture that is not there.
  const float u0 = texW ? static_cast<float>(src.x) / texW : 0, v0 = texH ? static_cast<float>(src.y) / texH : 0;
  const float u1 = texW ? static_cast<float>(src.x + src.w) / texW : 1,
              v1 = texH ? static_cast<float>(src.y + src.h) / texH : 1;
  const std::array<SDL_FPoint, 4> uv{SDL_FPoint{u0, v0}, SDL_FPoint{u1, v0}, SDL_FPoint{u1, v1}, SDL_FPoint{u0, v1}};
  std::array<SDL_Vertex, 4> v{};
  for (size_t i = 0; i < 4; ++i) {
    const Vec2 p = ToScreen(m.Apply(corners[i]));
    v[i].position = {p.x, p.y};
    v[i].color = col;
    v[i].tex_coord = uv[i];
  }
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, tex, v.data(), 4, kIndices, 6);
}

// Without a sprite the rectangle is filled with the image's colour; a sprite whose texture is
// missing draws nothing.
void Renderer::DrawImage(Node& node, const Context& ctx) {
  const auto* image = node.GetComponent<Image>();
  Color c = image->color();
  c.a *= ctx.alpha;
  if (c.a <= 0.0f) return;
  Rect r = node.LocalRect();
  SetClip(ctx);
  const auto& sprite = image->sprite();
  if (!sprite) {
    Quad(nullptr, {}, ctx.transform, r, SoftCell{}, c, ctx);
    return;
  }
  if (!sprite->texture) return;
  const Texture* tex = sprite->texture.get();
  const SDL_Rect sr = sprite->rect;
  if (image->preserve_aspect() && sr.w > 0 && sr.h > 0) {
    const float aspect = static_cast<float>(sr.w) / sr.h;
    // Shrinks the longer side and centres the result: a square sprite in a 200x100 rectangle
    // becomes 100x100, moved 50 to the right.
    if (r.w / std::max(r.h, 1e-6f) > aspect) {
      const float w = r.h * aspect;
      r = {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
    } else {
      const float h = r.w / aspect;
      r = {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
    }
  }
  if (!sprite->HasBorder()) {
    Quad(tex, sr, ctx.transform, r, SoftCell{}, c, ctx);
    return;
  }
  // Nine-slice: corners keep their pixel size (shrunk when the rectangle is smaller).
  const float bl = BorderWithin(sprite->border[0], sr.w), bb = BorderWithin(sprite->border[1], sr.h);
  const float br = BorderWithin(sprite->border[2], sr.w), bt = BorderWithin(sprite->border[3], sr.h);
  // Borders of 20 and 20 in a width of 30 give 0.75, so each corner is 15 wide and the middle
  // column has no width left. The source cuts below stay unscaled, so the full border art is
  // squeezed in.
  const float kx = std::min(1.0f, r.w / std::max(bl + br, 1e-6f)), ky = std::min(1.0f, r.h / std::max(bb + bt, 1e-6f));
  const float xs[4] = {r.x, r.x + bl * kx, r.x + r.w - br * kx, r.x + r.w};
  // Runs downwards like `vs`, so one row index serves both target and source.
  const float ys[4] = {r.y + r.h, r.y + r.h - bt * ky, r.y + bb * ky, r.y};  // top to bottom
  const int us[4] = {sr.x, sr.x + static_cast<int>(bl), sr.x + sr.w - static_cast<int>(br), sr.x + sr.w};
  const int vs[4] = {sr.y, sr.y + static_cast<int>(bt), sr.y + sr.h - static_cast<int>(bb), sr.y + sr.h};
  // The same fractions for both sides of a shared edge, so the compositor tiles the cells exactly.
  const float ss[4] = {0, (xs[1] - r.x) / r.w, (xs[2] - r.x) / r.w, 1};
  const float ts[4] = {0, (ys[0] - ys[1]) / r.h, (ys[0] - ys[2]) / r.h, 1};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const SDL_Rect src{us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]};
      // Skips empty cells, including a negative source where borders overlap: 6 and 6 in a sprite
      // 10 wide leave a middle of -2. A rectangle with no width or height makes the fractions
      // above 0/0, but all its cells are skipped here.
      if (xs[col + 1] <= xs[col] || ys[row] <= ys[row + 1] || src.w <= 0 || src.h <= 0) continue;
      Quad(tex, src, ctx.transform, r, SoftCell{ss[col], ss[col + 1], ts[row], ts[row + 1]}, c, ctx);
    }
}

// The cache is keyed by the text's address, which a new text may take over from a destroyed one.
// The owner check keeps the newcomer from getting the old picture when their revisions happen to
// match.
std::shared_ptr<Texture> Renderer::TextureFor(Text& text) {
  auto& entry = text_textures_[&text];
  // A text or texture that failed is not made again until the text changes.
  if (entry.revision == text.revision() && entry.owner.Alive()) return entry.texture;
  SDL_Surface* surface = text.Surface();
  entry.owner = &text;
  entry.revision = text.revision();
  entry.texture.reset();
  if (!surface) return nullptr;
  entry.texture = Texture::Create(renderer_, *surface);
  if (!entry.texture) LogError(std::string("text texture failed: ") + SDL_GetError());
  return entry.texture;
}

// Places the text at its texture's own size, so one larger than the rectangle runs over the edge
// and only a mask cuts it. The horizontal place follows drawn_align, the vertical one align.
void Renderer::DrawText(Node& node, Text& text, const Context& ctx) {
  auto tex = TextureFor(text);
  if (!tex) return;
  const Rect r = node.LocalRect();
  const float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
  float x = r.x, y = r.y;
  switch (text.drawn_align()) {
    case TextAlign::TopLeft: case TextAlign::Left: case TextAlign::BottomLeft: x = r.x; break;
    case TextAlign::Top: case TextAlign::Center: case TextAlign::Bottom: x = r.x + (r.w - w) * 0.5f; break;
    default: x = r.x + r.w - w; break;
  }
  switch (text.align()) {
    case TextAlign::TopLeft: case TextAlign::Top: case TextAlign::TopRight: y = r.y + r.h - h; break;
    case TextAlign::Left: case TextAlign::Center: case TextAlign::Right: y = r.y + (r.h - h) * 0.5f; break;
    default: y = r.y; break;
  }
  // Rounding keeps centred text off half units, which would smear its pixels: 50 wide in 101
  // starts at 26, not 25.5. The tint is white because only the inherited alpha is applied here.
  SetClip(ctx);
  Quad(tex.get(), {0, 0, tex->width(), tex->height()}, ctx.transform, Rect{std::round(x), std::round(y), w, h},
       SoftCell{}, Color{1, 1, 1, ctx.alpha}, ctx);
}

void Renderer::ClipTo(const Node& node, Context& ctx) const {
  // The mask clips to the screen-aligned bounds of its rectangle (scroll views are never rotated).
  const Rect r = node.LocalRect();
  // Two opposite corners are enough without rotation. The y flip swaps which one is upper, hence
  // the min and fabs below.
  const Vec2 a = ToScreen(ctx.transform.Apply({r.x, r.y})), b = ToScreen(ctx.transform.Apply({r.x + r.w, r.y + r.h}));
  SDL_Rect clip{static_cast<int>(std::floor(std::min(a.x, b.x))), static_cast<int>(std::floor(std::min(a.y, b.y))),
                static_cast<int>(std::ceil(std::fabs(b.x - a.x))), static_cast<int>(std::ceil(std::fabs(b.y - a.y)))};
  if (ctx.clipped) {
    SDL_Rect both;
    // Masks that do not overlap leave an empty clip with `clipped` still set, so everything inside
    // is hidden instead of drawn unclipped.
    if (!SDL_IntersectRect(&ctx.clip, &clip, &both)) both = {0, 0, 0, 0};
    clip = both;
  }
  ctx.clip = clip;
  ctx.clipped = true;
}

void Renderer::DrawParticles(Node& node, const Context& ctx) {
  const auto* burst = node.GetComponent<ParticleBurst>();
  if (!burst || !burst->alive()) return;
  const ParticleSettings& st = burst->settings();
  const SpritePtr& sprite = st.sprite;
  Vec2 size = st.size;
  // One missing side replaces both with the sprite's size; with no usable size at all, a particle
  // is 8x8.
  if ((size.x <= 0 || size.y <= 0) && sprite) size = {static_cast<float>(sprite->rect.w), static_cast<float>(sprite->rect.h)};
  if (size.x <= 0 || size.y <= 0) size = {8, 8};
  if (sprite && !sprite->texture) return;
  const Texture* tex = sprite ? sprite->texture.get() : nullptr;
  const SDL_Rect src = sprite ? sprite->rect : SDL_Rect{0, 0, 0, 0};
  SetClip(ctx);
  for (const Particle& p : burst->particles()) {
    const float rad = p.rotation * kDegToRad;
    const float c = std::cos(rad) * p.scale, s = std::sin(rad) * p.scale;
    // Scales and turns the particle about its own centre, which is why the rectangle below is
    // centred on the origin, then moves it into place. At scale 2 and 90 degrees, (1, 0) goes to
    // (0, 2) before the move.
    const Affine local{c, -s, p.position.x, s, c, p.position.y};
    Color col = st.color;
    col.a *= p.alpha * ctx.alpha;
    Quad(tex, src, ctx.transform * local, Rect{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}, SoftCell{}, col, ctx);
  }
}

// Returns a new surface the caller owns, or null with the reason in SDL's error, which SavePng
// reports.
SurfacePtr Renderer::FrameAsRgba() const {
  if (output_ == Output::Memory) {
    if (!memory_frame_) {
      // Set by hand, as no SDL call has failed here and SDL_GetError would otherwise give an
      // unrelated message.
      SDL_SetError("no frame is kept");
      return nullptr;
    }
    const int w = memory_frame_->w, h = memory_frame_->h;
    SurfacePtr rgba(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888));
    if (!rgba || SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, memory_frame_->pixels, memory_frame_->pitch,
                                   SDL_PIXELFORMAT_ABGR8888, rgba->pixels, rgba->pitch) != 0)
      return nullptr;
    return rgba;
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Leaves out the part of the output the scene does not cover. A negative drawn_size_ means no
  // cropping.
  if (drawn_size_.x >= 0) {
    w = std::min(w, static_cast<int>(drawn_size_.x));
    h = std::min(h, static_cast<int>(drawn_size_.y));
  }
  const SDL_Rect area{0, 0, w, h};
  SurfacePtr rgba(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888));
  // Reads the renderer's current target, so take the picture after drawing and before presenting,
  // when its content is still defined.
  if (!rgba || SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ABGR8888, rgba->pixels, rgba->pitch) != 0)
    return nullptr;
  return rgba;
}

bool Renderer::SavePng(const std::filesystem::path& file) const {
  const SurfacePtr rgba = FrameAsRgba();
  // SDL's error is fetched at once, before another SDL call can replace it; when there is a
  // surface, the text is left for WritePngFile to fill.
  std::string error = rgba ? "" : SDL_GetError();
  const bool ok = rgba && WritePngFile(*rgba, file, error);
  if (!ok) LogError("screenshot failed for " + file.string() + ": " + error);
  return ok;
}

}  // namespace eng
