#pragma once
// Draws a string inside the node's rectangle with a font that covers the text's language,
// shaped by HarfBuzz through SDL2_ttf. The picture is rebuilt only when something it shows changes.
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/node.h"

namespace eng {

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Text : public Component {
 public:
  const std::string& text() const { return text_; }
  void set_text(std::string text);
  int font_size() const { return font_size_; }
  void set_font_size(int px);
  Color color() const { return color_; }
  void set_color(Color c);
  TextAlign align() const { return align_; }
  void set_align(TextAlign a);
  bool bold() const { return bold_; }
  void set_bold(bool b);
  // Wraps lines at the rectangle's width; otherwise a single line that may overflow.
  bool wrap() const { return wrap_; }
  void set_wrap(bool w);
  // Language code ("en", "zh-cn", "ja", ...) used to choose the font; empty means the default.
  const std::string& language() const { return language_; }
  void set_language(std::string code);
  bool raycast_target() const { return raycast_target_; }
  void set_raycast_target(bool on) { raycast_target_ = on; }

  // The rendered picture (white-on-transparent is never assumed: colour is baked in), built on
  // demand; null for an empty string or when no font is found. Owned by the component.
  SDL_Surface* Surface();
  // Changes whenever Surface() would change.
  uint64_t revision() const { return revision_; }
  // Size in pixels the current text takes when drawn (after wrapping); zero when empty.
  Vec2 PreferredSize();
  // Number of lines after wrapping.
  int LineCount();

 private:
  void Invalidate();
  std::string text_;
  int font_size_ = 32;
  Color color_ = Color::White();
  TextAlign align_ = TextAlign::Center;
  bool bold_ = false;
  bool wrap_ = true;
  bool raycast_target_ = false;
  std::string language_;
  uint64_t revision_ = 1;
  struct SurfaceDeleter { void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); } };
  std::unique_ptr<SDL_Surface, SurfaceDeleter> surface_;
  float rendered_width_ = -1;
  int line_count_ = 0;
};

}  // namespace eng
