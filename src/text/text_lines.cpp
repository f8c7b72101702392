#include "text/text_lines.h"

#include <climits>
#include <string>

#include "engine/font_library.h"
#include "engine/node.h"
#include "engine/text.h"

namespace {

// Next code point of UTF-8 text; a malformed or cut lead byte reads as itself.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  const size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return lead;
  }
  char32_t cp = lead & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += extra + 1;
  return cp;
}

bool IsRightToLeftLetter(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool IsLetterWithDirection(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return !(c < 0xC0 || (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFE10 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFF20));
}

// The direction the widget draws the text in, which the measuring must share.
TTF_Direction DirectionOf(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const char32_t c = NextCodePoint(text, i);
    if (IsRightToLeftLetter(c)) return TTF_DIRECTION_RTL;
    if (IsLetterWithDirection(c)) return TTF_DIRECTION_LTR;
  }
  return TTF_DIRECTION_LTR;
}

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
