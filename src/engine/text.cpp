#include "engine/text.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/font_library.h"
#include "engine/log.h"
#include "engine/utf8.h"

namespace eng {
namespace {

SDL_Color ToSdlColor(Color c) {
  const auto channel = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

int WrappedAlignOf(TextAlign a) {
  switch (a) {
    case TextAlign::TopLeft: case TextAlign::Left: case TextAlign::BottomLeft: return TTF_WRAPPED_ALIGN_LEFT;
    case TextAlign::TopRight: case TextAlign::Right: case TextAlign::BottomRight: return TTF_WRAPPED_ALIGN_RIGHT;
    default: return TTF_WRAPPED_ALIGN_CENTER;
  }
}

// A wrapped picture is one row per line, each row a line skip below the previous one.
int LinesIn(const SDL_Surface& surface, TTF_Font* font) {
  const int skip = std::max(TTF_FontLineSkip(font), 1);
  const int first = std::max(TTF_FontHeight(font), skip);
  return 1 + std::max(0, static_cast<int>(std::lround(static_cast<float>(surface.h - first) / skip)));
}

}  // namespace

void Text::set_text(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Invalidate();
}

void Text::set_font_size(int px) {
  px = std::max(px, 1);
  if (px == font_size_) return;
  font_size_ = px;
  Invalidate();
}

void Text::set_color(Color c) {
  if (c == color_) return;
  color_ = c;
  Invalidate();
}

void Text::set_align(TextAlign a) {
  if (a == align_) return;
  align_ = a;
  Invalidate();
}

void Text::set_bold(bool b) {
  if (b == bold_) return;
  bold_ = b;
  Invalidate();
}

void Text::set_wrap(bool w) {
  if (w == wrap_) return;
  wrap_ = w;
  Invalidate();
}

void Text::set_language(std::string code) {
  if (code == language_) return;
  language_ = std::move(code);
  Invalidate();
}

void Text::Invalidate() {
  surface_.reset();
  line_count_ = 0;
  ++revision_;
  MarkChanged();
}

uint64_t Text::revision() const {
  DropIfWidthChanged();
  return revision_;
}

float Text::Width() const { return node().size().x; }

void Text::DropIfWidthChanged() const {
  if (!surface_) return;
  const bool widthMatters = wrap_ || best_fit_min_ > 0;
  const bool resized = (widthMatters && Width() != rendered_width_) || (best_fit_min_ > 0 && node().size().y != rendered_height_);
  if (!resized) return;
  surface_.reset();
  ++revision_;
}

SDL_Surface* Text::Surface() {
  DropIfWidthChanged();
  if (!surface_ && !text_.empty()) Render();
  return surface_.get();
}

void Text::set_best_fit_min(int min_px) {
  min_px = std::max(min_px, 0);
  if (min_px == best_fit_min_) return;
  best_fit_min_ = min_px;
  Invalidate();
}

void Text::Render() {
  line_count_ = 0;
  rendered_width_ = Width();
  rendered_height_ = node().size().y;
  int px = font_size_;
  SDL_Surface* picture = RenderAt(px);
  // A fitted text shrinks a tenth at a time: few passes, and only when the text or box changes.
  while (picture && best_fit_min_ > 0 && px > best_fit_min_ && !Fits(*picture)) {
    SDL_FreeSurface(picture);
    px = std::max(best_fit_min_, std::min(px - 1, static_cast<int>(static_cast<float>(px) * 0.9f)));
    picture = RenderAt(px);
  }
  if (!picture) return;
  surface_.reset(picture);
  drawn_font_size_ = px;
  if (TTF_Font* font = FontLibrary::Current()->Get(language_, px, bold_)) line_count_ = LinesIn(*picture, font);
}

bool Text::Fits(const SDL_Surface& picture) const {
  const Vec2 box = node().size();
  const bool fitsHeight = box.y <= 0 || static_cast<float>(picture.h) <= box.y;
  if (wrap_) return fitsHeight;
  return fitsHeight && (box.x <= 0 || static_cast<float>(picture.w) <= box.x);
}

SDL_Surface* Text::RenderAt(int px) {
  FontLibrary* fonts = FontLibrary::Current();
  if (!fonts) {
    LogOnce(LogLevel::Warn, "text:no-font-library", "text: no font library is running; texts are not drawn");
    return nullptr;
  }
  TTF_Font* font = fonts->Get(language_, px, bold_);
  if (!font) return nullptr;
  // Without wrapping only explicit line breaks start a new line.
  const int wrap_px = wrap_ && rendered_width_ >= 1 ? static_cast<int>(rendered_width_) : 0;
  const SDL_Color color = ToSdlColor(color_);
  TTF_SetFontDirection(font, DirectionOf(text_));
  SDL_Surface* picture = nullptr;
  if (wrap_px == 0 && text_.find('\n') == std::string::npos) {
    picture = TTF_RenderUTF8_Blended(font, text_.c_str(), color);
  } else {
    TTF_SetFontWrappedAlign(font, WrappedAlignOf(align_));
    picture = TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), color, static_cast<Uint32>(wrap_px));
  }
  if (!picture) LogOnce(LogLevel::Warn, "text:render:" + text_, "text: cannot draw \"" + text_ + "\": " + TTF_GetError());
  return picture;
}

Vec2 Text::PreferredSize() {
  const SDL_Surface* s = Surface();
  return s ? Vec2{static_cast<float>(s->w), static_cast<float>(s->h)} : Vec2{};
}

int Text::LineCount() {
  Surface();
  return line_count_;
}

}  // namespace eng
