/*
 * Decodes UTF-8 one code point at a time, reading on past malformed bytes, and uses that decoder
 * both to repair a string and to find its paragraph direction. The lead byte gives the length, the
 * second byte is checked against a range that depends on the lead, and later bytes need only be
 * continuations. Each decoding step advances the index by at least one byte, so loops over a
 * string end. Cutting a prefix looks at raw bytes and decodes nothing.
 */
#include "engine/utf8.h"

#include <fribidi.h>

#include <vector>

namespace eng {
namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The bytes a sequence of this lead byte has, 0 for a byte that cannot lead one.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The range the second byte must lie in, which rules out overlong forms, surrogates and values
// past U+10FFFF.
bool SecondByteAllowed(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return IsContinuation(second);
  }
}

}  // namespace

// Needs i < s.size(): the lead byte is read before any bounds check.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  const size_t length = SequenceLength(lead);
  if (length == 1) {
    ++i;
    return lead;
  }
  if (length == 0) {
    ++i;
    return kReplacementCharacter;
  }
  // A malformed sequence ends before the first byte that does not fit; that byte starts anew.
  size_t k = 1;
  // k ends as the number of bytes that fit, lead included. E2 82 41 stops at k = 2 of 3, so 41 is
  // left for the next call.
  if (i + 1 < s.size() && SecondByteAllowed(lead, static_cast<unsigned char>(s[i + 1]))) {
    for (k = 2; k < length && i + k < s.size() && IsContinuation(static_cast<unsigned char>(s[i + k])); ++k) {}
  }
  if (k < length) {
    i += k;
    return kReplacementCharacter;
  }
  // The mask keeps the lead's payload bits. For E2 82 AC it is 0x7F >> 3 = 0x0F, giving 2;
  // shifting in 0x02 and 0x2C makes 0x20AC.
  char32_t cp = lead & (0x7F >> length);
  for (k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += length;
  return cp;
}

std::string ValidUtf8(std::string_view s) {
  std::string out;
  // A starting size only: one bad byte becomes three, so the output can outgrow it.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    const char32_t cp = NextCodePoint(s, i);
    const bool replaced = cp == kReplacementCharacter && s.substr(start, i - start) != "\xEF\xBF\xBD";
    if (replaced) out += "\xEF\xBF\xBD";
    else out.append(s.substr(start, i - start));
  }
  return out;
}

std::string_view Utf8Prefix(std::string_view s, size_t maxBytes) {
  if (s.size() <= maxBytes) return s;
  // s[cut] is the first byte left out; a continuation there means the cut splits a character. For
  // 61 E2 82 AC and maxBytes 3, cut goes from 3 to 1.
  size_t cut = maxBytes;
  while (cut > 0 && IsContinuation(static_cast<unsigned char>(s[cut]))) --cut;
  return s.substr(0, cut);
}

TTF_Direction DirectionOf(std::string_view text) {
  std::vector<FriBidiChar> chars;
  chars.reserve(text.size());
  for (size_t i = 0; i < text.size();) chars.push_back(NextCodePoint(text, i));
  if (chars.empty()) return TTF_DIRECTION_LTR;
  std::vector<FriBidiCharType> types(chars.size());
  fribidi_get_bidi_types(chars.data(), static_cast<FriBidiStrIndex>(chars.size()), types.data());
  const FriBidiParType direction = fribidi_get_par_direction(types.data(), static_cast<FriBidiStrIndex>(types.size()));
  return direction == FRIBIDI_PAR_RTL ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR;
}

}  // namespace eng
