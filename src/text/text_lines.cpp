#include "text/text_lines.h"

#include <climits>
#include <string>

#include "engine/font_library.h"
#include "engine/node.h"
#include "engine/text.h"
#include "engine/utf8.h"

namespace {

using eng::DirectionOf;
using eng::NextCodePoint;

bool IsBreakable(char32_t c, bool wrapping) {
  if (c == '\n' || c == '\r') return true;
  return wrapping && (c == ' ' || c == '\t');
}

}  // namespace

std::vector<size_t> WrappedLineStarts(TTF_Font* font, std::string_view text, int wrapWidth) {
  std::vector<size_t> starts;
  if (!font || text.empty()) return starts;
  const bool wrapping = wrapWidth > 0;
  size_t pos = 0;
  do {
    starts.push_back(pos);
    // How many characters of the rest fit in the width.
    int fitting = INT_MAX;
    if (wrapping) {
      int extent = 0;
      const std::string rest(text.substr(pos));
      if (TTF_MeasureUTF8(font, rest.c_str(), wrapWidth, &extent, &fitting) != 0) fitting = INT_MAX;
    }
    int count = 0;
    size_t i = pos;
    size_t afterBreak = std::string_view::npos;
    while (i < text.size()) {
      const char32_t c = NextCodePoint(text, i);
      if (c == 0xFEFF || c == 0xFFFE) continue;
      ++count;
      if (IsBreakable(c, wrapping)) {
        afterBreak = i;
        if (c == '\n' || (c == '\r' && (i >= text.size() || text[i] != '\n'))) break;
      }
      if (count == fitting) break;
    }
    // Cut after the last break character, else in the middle of the word.
    if (afterBreak != std::string_view::npos && i < text.size()) i = afterBreak;
    pos = i;
  } while (pos < text.size());
  return starts;
}

std::vector<size_t> TextLineStarts(const eng::Text& text) {
  eng::FontLibrary* fonts = eng::FontLibrary::Current();
  if (!fonts || text.text().empty()) return {};
  TTF_Font* font = fonts->Get(text.language(), text.font_size(), text.bold());
  if (!font) return {};
  const float width = text.node().size().x;
  const int wrapWidth = text.wrap() && width >= 1 ? static_cast<int>(width) : 0;
  TTF_SetFontDirection(font, DirectionOf(text.text()));
  return WrappedLineStarts(font, text.text(), wrapWidth);
}
