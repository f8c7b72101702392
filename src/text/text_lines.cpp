/*
 * Asks the engine's own line breaker where the lines start, after choosing the font, wrap width
 * and direction that the widget's text calls for.
 */
#include "text/text_lines.h"

#include "engine/font_library.h"
#include "engine/node.h"
#include "engine/text.h"
#include "engine/text_layout.h"
#include "engine/utf8.h"

std::vector<size_t> WrappedLineStarts(TTF_Font* font, std::string_view text, int wrapWidth) {
  std::vector<size_t> starts;
  for (const eng::TextLine& line : eng::BreakLines(font, text, wrapWidth)) starts.push_back(line.begin);
  return starts;
}

std::vector<size_t> TextLineStarts(const eng::Text& text) {
  eng::FontLibrary* fonts = eng::FontLibrary::Current();
  if (!fonts || text.text().empty()) return {};
  TTF_Font* font = fonts->Get(text.language(), text.font_size(), text.bold());
  if (!font) return {};
  const float width = text.node().size().x;
  // A width of 0 turns wrapping off. Fractions are cut, so 120.7 wraps at 120.
  const int wrapWidth = text.wrap() && width >= 1 ? static_cast<int>(width) : 0;
  // The direction is kept on the font, so it is set for this text before the lines are measured.
  TTF_SetFontDirection(font, eng::DirectionOf(text.text()));
  return WrappedLineStarts(font, text.text(), wrapWidth);
}
