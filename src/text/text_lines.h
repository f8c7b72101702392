#pragma once
// Where the lines of a text widget begin, exactly as the engine's text drawing breaks them.
#include <SDL_ttf.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace eng {
class Text;
}

// Byte offsets of the lines' first characters in `text`, drawn with `font` wrapped at
// `wrapWidth` pixels (0: only line feeds break). Empty for an empty text.
std::vector<size_t> WrappedLineStarts(TTF_Font* font, std::string_view text, int wrapWidth);
// The same for the widget's text, font and width; empty when no font is available.
std::vector<size_t> TextLineStarts(const eng::Text& text);
