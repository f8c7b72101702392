#include "engine/text.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/font_library.h"
#include "engine/log.h"
#include "engine/picture_limits.h"
#include "engine/text_layout.h"
#include "engine/utf8.h"

namespace eng {
namespace {

SDL_Color ToSdlColor(Color c) {
  const auto channel = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// Where a line sits across the picture: 0 left, 1 centre, 2 right.
int ColumnOf(TextAlign a) { return static_cast<int>(a) % 3; }

// A text's picture may take a quarter of the texels of the largest picture.
constexpr double kMaxTextTexels = static_cast<double>(kMaxPictureTexels) / 4;

// What a text's lines measure drawn on one line each, in pixels.
struct LineExtents {
  double longest = 0, total = 0, height = 0;
  int64_t count = 0;
};

LineExtents MeasureLines(TTF_Font* font, std::string_view text) {
  LineExtents e;
  e.height = std::max(TTF_FontLineSkip(font), TTF_FontHeight(font));
  for (size_t start = 0; start <= text.size(); ++e.count) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line(text.substr(start, end - start));
    int w = 0, h = 0;
    if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) {
      e.longest = std::max<double>(e.longest, w);
      e.total += w;
    }
    start = end + 1;
  }
  return e;
}

// Whether the picture of lines of these extents, wrapped at `wrapPx` (0: only line feeds break),
// stays within the limits.
bool PictureFits(const LineExtents& e, int wrapPx) {
  const double width = wrapPx > 0 ? std::min<double>(e.longest, wrapPx) : e.longest;
  const double lines = static_cast<double>(e.count) + (wrapPx > 0 ? e.total / wrapPx : 0);
  const double height = lines * e.height;
  return width <= kMaxPictureSide && height <= kMaxPictureSide && width * height <= kMaxTextTexels;
}

// The extents at another font size, which scale with it.
LineExtents Scaled(LineExtents e, double k) {
  e.longest *= k, e.total *= k, e.height *= k;
  return e;
}

// A few words of the text, for the log.
std::string Excerpt(std::string_view text) {
  const std::string_view start = Utf8Prefix(text, 60);
  return start.size() == text.size() ? std::string(text) : std::string(start) + "...";
}

// The lines drawn one under the other, each placed across the picture by its column. The text
// has one colour, so where lines overlap the stronger coverage is kept.
SDL_Surface* StackLines(TTF_Font* font, std::string_view text, const std::vector<TextLine>& lines, SDL_Color color,
                        int column) {
  std::vector<SurfacePtr> drawn;
  int width = 0;
  for (const TextLine& line : lines) {
    const std::string part(text.substr(line.begin, line.end - line.begin));
    SDL_Surface* s = part.empty() ? nullptr : TTF_RenderUTF8_Blended(font, part.c_str(), color);
    if (!part.empty() && !s) return nullptr;
    if (s) width = std::max(width, s->w);
    drawn.emplace_back(s);
  }
  const int skip = std::max(TTF_FontLineSkip(font), 1);
  const int height = std::max(TTF_FontHeight(font), skip) + skip * (static_cast<int>(lines.size()) - 1);
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!picture) return nullptr;
  SDL_FillRect(picture, nullptr, 0);
  for (size_t k = 0; k < drawn.size(); ++k) {
    SDL_Surface* line = drawn[k].get();
    if (!line || SDL_LockSurface(line) != 0) continue;
    const int x0 = (width - line->w) * column / 2, y0 = static_cast<int>(k) * skip;
    for (int y = 0; y < line->h && y0 + y < height; ++y) {
      const auto* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(line->pixels) + static_cast<ptrdiff_t>(y) * line->pitch);
      auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->pixels) + static_cast<ptrdiff_t>(y0 + y) * picture->pitch) + x0;
      for (int x = 0; x < line->w; ++x)
        if ((from[x] >> 24) > (to[x] >> 24)) to[x] = from[x];
    }
    SDL_UnlockSurface(line);
  }
  return picture;
}

}  // namespace

void Text::set_text(std::string text) {
  const size_t given = text.size();
  text = ValidUtf8(text);
  text.resize(Utf8Prefix(text, kMaxBytes).size());
  if (text == text_) return;
  if (text.size() < given)
    LogWarn("text: \"" + Excerpt(text) + "\" is " + std::to_string(given) + " bytes long; only the first " +
            std::to_string(text.size()) + " are drawn");
  text_ = std::move(text);
  right_to_left_ = DirectionOf(text_) == TTF_DIRECTION_RTL;
  Invalidate();
}

TextAlign Text::drawn_align() const {
  if (!right_to_left_) return align_;
  const int column = static_cast<int>(align_) % 3, row = static_cast<int>(align_) / 3;
  return static_cast<TextAlign>(row * 3 + (2 - column));
}

void Text::set_font_size(int px) {
  px = std::clamp(px, 1, kMaxFontPx);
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
  render_failed_ = false;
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
  if (!surface_ && !render_failed_) return;
  const bool widthMatters = wrap_ || best_fit_min_ > 0;
  const bool resized = (widthMatters && Width() != rendered_width_) || (best_fit_min_ > 0 && node().size().y != rendered_height_);
  if (!resized) return;
  surface_.reset();
  render_failed_ = false;
  ++revision_;
}

SDL_Surface* Text::Surface() {
  DropIfWidthChanged();
  if (!surface_ && !render_failed_ && !text_.empty()) Render();
  return surface_.get();
}

void Text::set_best_fit_min(int min_px) {
  min_px = std::clamp(min_px, 0, kMaxFontPx);
  if (min_px == best_fit_min_) return;
  best_fit_min_ = min_px;
  Invalidate();
}

namespace {

// A fitted text tries sizes from its font size down, a tenth at a time.
int NextSmaller(int px, int minPx) {
  return std::max(minPx, std::min(px - 1, static_cast<int>(static_cast<float>(px) * 0.9f)));
}

// The size tried just before `px` on the way down from `from`; 0 when `px` is not on that way.
int TriedBefore(int from, int minPx, int px) {
  for (int size = from; size > minPx;) {
    const int next = NextSmaller(size, minPx);
    if (next == px) return size;
    size = next;
  }
  return 0;
}

}  // namespace

void Text::Render() {
  line_count_ = 0;
  const bool sameBox = rendered_width_ == Width() && rendered_height_ == node().size().y;
  rendered_width_ = Width();
  rendered_height_ = node().size().y;
  int px = font_size_;
  SDL_Surface* picture = nullptr;
  if (best_fit_min_ > 0 && sameBox) picture = RenderAtLastFit(px);
  if (!picture) picture = RenderShrinking(px);
  render_failed_ = !picture;
  if (!picture) return;
  surface_.reset(picture);
  drawn_font_size_ = px;
}

SDL_Surface* Text::RenderShrinking(int& px) {
  SDL_Surface* picture = RenderAt(px);
  // A fitted text shrinks a tenth at a time: few passes, and only when the text or box changes.
  while (picture && best_fit_min_ > 0 && px > best_fit_min_ && !Fits(*picture)) {
    SDL_FreeSurface(picture);
    px = NextSmaller(px, best_fit_min_);
    picture = RenderAt(px);
  }
  return picture;
}

SDL_Surface* Text::RenderAtLastFit(int& px) {
  // A new text in the same box mostly fits where the last one did (a clock's next second): when
  // that size fits and the one tried before it does not, the whole search would stop there too,
  // and two pictures were drawn instead of one a step.
  const int last = drawn_font_size_;
  const int larger = last > 0 && last < font_size_ ? TriedBefore(font_size_, best_fit_min_, last) : 0;
  if (larger == 0) return nullptr;
  int at = last;
  SDL_Surface* picture = RenderAt(at);
  if (!picture || at != last) {
    if (picture) SDL_FreeSurface(picture);
    return nullptr;
  }
  if (!Fits(*picture)) {
    // Every larger size fails too: go on down from here (the smallest size is drawn even when it
    // does not fit).
    px = last;
    if (last <= best_fit_min_) return picture;
    SDL_FreeSurface(picture);
    px = NextSmaller(last, best_fit_min_);
    return RenderShrinking(px);
  }
  int above = larger;
  SDL_Surface* bigger = RenderAt(above);
  const bool biggerFits = bigger && above == larger && Fits(*bigger);
  if (bigger) SDL_FreeSurface(bigger);
  if (biggerFits) {
    SDL_FreeSurface(picture);
    return nullptr;
  }
  px = last;
  return picture;
}

bool Text::Fits(const SDL_Surface& picture) const {
  const Vec2 box = node().size();
  const bool fitsHeight = box.y <= 0 || static_cast<float>(picture.h) <= box.y;
  if (wrap_) return fitsHeight;
  return fitsHeight && (box.x <= 0 || static_cast<float>(picture.w) <= box.x);
}

int Text::WrapWidth() const {
  // Without wrapping only explicit line breaks start a new line; no picture is wider than the limit.
  if (!wrap_ || !(rendered_width_ >= 1)) return 0;
  return static_cast<int>(std::min(rendered_width_, static_cast<float>(kMaxPictureSide)));
}

int Text::BoundedSize(TTF_Font* font, int px, int wrapPx) const {
  // Even at four times the font size per byte and two a line, a short text stays far inside the
  // limits: only long ones are measured.
  const int64_t lineFeeds = std::count(text_.begin(), text_.end(), '\n');
  const double bytes = static_cast<double>(text_.size());
  const LineExtents bound{bytes * 4 * px, bytes * 4 * px, 2.0 * px, lineFeeds + 1};
  if (PictureFits(bound, wrapPx)) return px;
  const LineExtents measured = MeasureLines(font, text_);
  int size = px;
  while (size > 1 && !PictureFits(Scaled(measured, static_cast<double>(size) / px), wrapPx))
    size = std::min(size - 1, static_cast<int>(size * 0.9));
  return size;
}

SDL_Surface* Text::CutToLimits(SDL_Surface* picture) const {
  if (PictureSizeAllowed(picture->w, picture->h)) return picture;
  const int w = std::min(picture->w, kMaxPictureSide);
  const int h = static_cast<int>(std::min<int64_t>({picture->h, kMaxPictureSide, kMaxPictureTexels / w}));
  // The part the renderer places at the anchor: left, middle or right; top, middle or bottom.
  const int column = ColumnOf(drawn_align()), row = static_cast<int>(align_) / 3;
  SDL_Rect kept{(picture->w - w) * column / 2, (picture->h - h) * row / 2, w, h};
  SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(0, kept.w, kept.h, 32, picture->format->format);
  SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
  if (cut && SDL_BlitSurface(picture, &kept, cut, nullptr) != 0) {
    SDL_FreeSurface(cut);
    cut = nullptr;
  }
  SDL_FreeSurface(picture);
  return cut;
}

SDL_Surface* Text::RenderAt(int& px) {
  FontLibrary* fonts = FontLibrary::Current();
  if (!fonts) {
    LogOnce(LogLevel::Warn, "text:no-font-library", "text: no font library is running; texts are not drawn");
    return nullptr;
  }
  TTF_Font* font = fonts->Get(language_, px, bold_);
  if (!font) return nullptr;
  const int wrap_px = WrapWidth();
  TTF_SetFontDirection(font, right_to_left_ ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  if (const int bounded = BoundedSize(font, px, wrap_px); bounded != px) {
    px = bounded;
    font = fonts->Get(language_, px, bold_);
    if (!font) return nullptr;
    TTF_SetFontDirection(font, right_to_left_ ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  }
  const std::vector<TextLine> lines = BreakLines(font, text_, wrap_px);
  const SDL_Color color = ToSdlColor(color_);
  SDL_Surface* picture = lines.size() == 1 && lines[0].begin == 0 && lines[0].end == text_.size()
                             ? TTF_RenderUTF8_Blended(font, text_.c_str(), color)
                             : StackLines(font, text_, lines, color, ColumnOf(drawn_align()));
  if (picture) line_count_ = static_cast<int>(lines.size());
  if (!picture) {
    const std::string excerpt = Excerpt(text_);
    LogOnce(LogLevel::Warn, "text:render:" + excerpt, "text: cannot draw \"" + excerpt + "\": " + TTF_GetError());
    return nullptr;
  }
  return CutToLimits(picture);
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
