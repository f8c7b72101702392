#include "engine/text_layout.h"

#include <linebreak.h>

#include <mutex>
#include <string>

#include "engine/utf8.h"

namespace eng {
namespace {

// What may follow each byte: libunibreak's answer for the character that ends there.
std::vector<char> BreakOpportunities(std::string_view text) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { init_linebreak(); });
  std::vector<char> breaks(text.size());
  set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(text.data()), text.size(), nullptr, breaks.data());
  return breaks;
}

bool IsHanging(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of the drawn part of [begin, end): without the spaces and line feeds that end it.
size_t DrawnEnd(std::string_view text, size_t begin, size_t end) {
  while (end > begin && IsHanging(text[end - 1])) --end;
  return end;
}

int WidthOf(TTF_Font* font, std::string_view text, size_t begin, size_t end) {
  if (end <= begin) return 0;
  const std::string part(text.substr(begin, end - begin));
  int w = 0, h = 0;
  return TTF_SizeUTF8(font, part.c_str(), &w, &h) == 0 ? w : 0;
}

// The end of the longest start of [begin, limit) that fits, at a character boundary, at least
// one character long.
size_t FittingPrefix(TTF_Font* font, std::string_view text, size_t begin, size_t limit, int wrapPx) {
  size_t end = begin;
  NextCodePoint(text, end);
  for (size_t next = end; next < limit;) {
    NextCodePoint(text, next);
    if (WidthOf(font, text, begin, std::min(next, limit)) > wrapPx) break;
    end = next;
  }
  return std::min(end, limit);
}

}  // namespace

std::vector<TextLine> BreakLines(TTF_Font* font, std::string_view text, int wrapPx) {
  std::vector<TextLine> lines;
  if (!font || text.empty()) return lines;
  const std::vector<char> breaks = BreakOpportunities(text);
  size_t begin = 0;
  while (begin < text.size()) {
    // The line runs to the next mandatory break, or to the last opportunity that fits.
    size_t end = begin, fitting = 0;
    bool mandatory = false;
    for (size_t i = begin; i < text.size(); ++i) {
      const char b = breaks[i];
      if (b != LINEBREAK_MUSTBREAK && b != LINEBREAK_ALLOWBREAK) continue;
      const size_t after = i + 1;
      if (wrapPx > 0 && WidthOf(font, text, begin, DrawnEnd(text, begin, after)) > wrapPx) {
        end = after;
        break;
      }
      fitting = after;
      end = after;
      if (b == LINEBREAK_MUSTBREAK) {
        mandatory = true;
        break;
      }
    }
    size_t next = end;
    if (wrapPx > 0 && !mandatory && fitting != end) {
      // The first opportunity that did not fit: break at the last that did, else inside the word.
      next = fitting > begin ? fitting : FittingPrefix(font, text, begin, DrawnEnd(text, begin, end), wrapPx);
    }
    lines.push_back({begin, DrawnEnd(text, begin, next)});
    begin = next;
  }
  return lines;
}

}  // namespace eng
