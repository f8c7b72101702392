#pragma once
// UTF-8 walking and the paragraph direction of a string, shared by the text widget and anything
// that must measure text the way the widget draws it.
#include <SDL_ttf.h>

#include <string_view>

namespace eng {

// Next code point of UTF-8 text, advancing `i`; a malformed or cut lead byte reads as itself.
char32_t NextCodePoint(std::string_view s, size_t& i);
// The longest start of `s` of at most `maxBytes` bytes that does not end inside a character.
std::string_view Utf8Prefix(std::string_view s, size_t maxBytes);
bool IsRightToLeftLetter(char32_t c);
// Digits, spaces, punctuation and symbols take the direction of the letters around them.
bool IsNeutral(char32_t c);
// The direction of the first letter that has one, as a paragraph takes it. The whole string is
// shaped in that one direction: SDL_ttf reorders no mixed runs.
TTF_Direction DirectionOf(std::string_view text);

}  // namespace eng
