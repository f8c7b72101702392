#pragma once
// Where a text's lines break, as the text widget draws them and anything that must measure it
// the same way reads them: at every mandatory break (line feeds), and, when wrapping, at the last
// break opportunity of the Unicode line-breaking rules that lets the line fit, else inside the
// word that is wider than the line.
#include <SDL_ttf.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace eng {

// One line: the bytes [begin, end) of the text are drawn; the spaces and line feed that ended it
// are not (they hang past the line's end).
struct TextLine {
  size_t begin = 0, end = 0;
};

// The lines of `text` drawn with `font` wrapped at `wrapPx` pixels (0: only mandatory breaks).
// An empty text has no lines; a final line feed starts none.
std::vector<TextLine> BreakLines(TTF_Font* font, std::string_view text, int wrapPx);

}  // namespace eng
