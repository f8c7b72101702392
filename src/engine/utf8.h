#pragma once
// UTF-8 walking and the paragraph direction of a string, shared by the text widget and anything
// that must measure text the way the widget draws it.
#include <SDL_ttf.h>

#include <string>
#include <string_view>

namespace eng {

// The character a malformed sequence reads as.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Next code point of UTF-8 text, advancing `i`. A malformed sequence (a stray continuation byte,
// a cut or overlong sequence, a surrogate, a value past U+10FFFF) reads as U+FFFD and advances
// past its longest valid-looking start, so the rest of the text is read as it stands.
char32_t NextCodePoint(std::string_view s, size_t& i);
// The text with every malformed sequence replaced by U+FFFD; well-formed text comes back as it is.
std::string ValidUtf8(std::string_view s);
// The longest start of `s` of at most `maxBytes` bytes that does not end inside a character.
std::string_view Utf8Prefix(std::string_view s, size_t maxBytes);
// The paragraph's direction by the bidirectional algorithm: that of its first strong letter,
// left to right when it has none. The whole string is shaped in that one direction: SDL_ttf
// reorders no mixed runs.
TTF_Direction DirectionOf(std::string_view text);

}  // namespace eng
