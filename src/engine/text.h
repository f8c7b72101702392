#pragma once
// Draws a string inside the node's rectangle with a font that covers the text's language,
// shaped by HarfBuzz through SDL2_ttf. The picture is rebuilt only when something it shows changes.
// The whole string runs in its paragraph's direction (Arabic and Hebrew right to left), and lines
// break by the Unicode line-breaking rules; mixed-direction runs inside one string are not
// reordered. Malformed UTF-8 is drawn as U+FFFD.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/surface.h"

namespace eng {

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// A text whose picture would be wider or taller than the picture limits allow (picture_limits.h),
// or hold more than a quarter of their texels, is drawn at a smaller font size; whatever still
// lies beyond them is cut away, keeping the part the alignment anchors. A text that cannot be
// drawn is logged once and not tried again until something it shows changes.
class Text : public Component {
 public:
  // Texts keep at most this many bytes (cut at a whole character, logged when cut).
  static constexpr size_t kMaxBytes = 8192;
  // The largest font size, in pixels.
  static constexpr int kMaxFontPx = 512;

  const std::string& text() const { return text_; }
  void set_text(std::string text);
  int font_size() const { return font_size_; }
  // Pixel size of the font, from 1 to kMaxFontPx.
  void set_font_size(int px);
  Color color() const { return color_; }
  void set_color(Color c);
  // The horizontal part aligns wrapped lines inside the picture; the renderer places the picture.
  TextAlign align() const { return align_; }
  void set_align(TextAlign a);
  // The alignment drawn: a right-to-left paragraph mirrors left and right, so a label anchored
  // where a left-to-right text starts is anchored where a right-to-left one starts.
  TextAlign drawn_align() const;
  bool bold() const { return bold_; }
  void set_bold(bool b);
  // Wraps lines at the rectangle's width; otherwise a single line that may overflow.
  bool wrap() const { return wrap_; }
  void set_wrap(bool w);
  // Language code ("en", "zh-cn", "ja", ...) used to choose the font; empty means the default.
  const std::string& language() const { return language_; }
  void set_language(std::string code);
  // Shrinks the font, down to `min_px` (at most kMaxFontPx), until the text fits the rectangle
  // (its height, and its width too when not wrapping); 0 draws at the font size whatever the
  // rectangle.
  int best_fit_min() const { return best_fit_min_; }
  void set_best_fit_min(int min_px);
  // The font size the picture was last drawn at: the font size, or less when it was fitted.
  int drawn_font_size() const { return drawn_font_size_; }
  bool raycast_target() const { return raycast_target_; }
  void set_raycast_target(bool on) { raycast_target_ = on; }

  // The rendered picture (white-on-transparent is never assumed: colour is baked in), built on
  // demand; null for an empty string or when no font is found. Owned by the component and valid
  // until the next change.
  SDL_Surface* Surface();
  // Changes whenever Surface() would change, a new width of a wrapping node (or a new size of a
  // fitted one) included.
  uint64_t revision() const;
  // Size in pixels the current text takes when drawn (after wrapping); zero when empty.
  Vec2 PreferredSize();
  // Number of lines after wrapping; zero when nothing is drawn.
  int LineCount();

 private:
  void Invalidate();
  void DropIfWidthChanged() const;
  float Width() const;
  void Render();
  // The picture at the largest size from `px` down that fits (a tenth at a time); `px` says which.
  SDL_Surface* RenderShrinking(int& px);
  // The picture at the size the last fit found, when that size is still the answer; else null.
  SDL_Surface* RenderAtLastFit(int& px);
  // The picture at `px`, or at the smaller size the limits allow (`px` then says which); owned
  // by the caller, null on failure (logged).
  SDL_Surface* RenderAt(int& px);
  int WrapWidth() const;
  // The largest size up to `px` whose picture stays within the limits.
  int BoundedSize(TTF_Font* font, int px, int wrapPx) const;
  // The picture, cut to the limits around the part the alignment anchors.
  SDL_Surface* CutToLimits(SDL_Surface* picture) const;
  bool Fits(const SDL_Surface& picture) const;
  std::string text_;
  int font_size_ = 32;
  Color color_ = Color::White();
  TextAlign align_ = TextAlign::Center;
  bool bold_ = false;
  bool wrap_ = true;
  bool raycast_target_ = false;
  bool right_to_left_ = false;
  int best_fit_min_ = 0;
  int drawn_font_size_ = 0;
  std::string language_;
  // The picture is a cache: a const reader may find it stale and drop it.
  mutable uint64_t revision_ = 1;
  mutable SurfacePtr surface_;
  mutable bool render_failed_ = false;  // the last try drew nothing: wait for a change
  float rendered_width_ = -1;  // the node's size when the picture was made
  float rendered_height_ = -1;
  int line_count_ = 0;
};

}  // namespace eng
