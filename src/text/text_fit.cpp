/*
 * Runs the line fix as a loop between layout and text. LateUpdate notices a new picture or width
 * and starts the passes; each pass lays the text out, asks FixFirstMarkLine for one change and
 * writes it back, so the next pass works on fresh line starts.
 */
#include "text/text_fit.h"

#include "engine/log.h"
#include "engine/text.h"
#include "text/text_lines.h"

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code point starting at byte `at`.
char32_t CodePointAt(std::string_view s, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(s[at]);
  const size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // A sequence cut short by the end of the text gives its lead byte alone, so the loop below stays
  // within the text.
  if (extra == 0 || at + extra >= s.size()) return lead;
  // For "，" (bytes EF BC 8C) extra is 2: the lead leaves 0xF, the next byte makes it 0x3FC and the
  // last 0xFF0C.
  char32_t cp = lead & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[at + k]) & 0x3F);
  return cp;
}

// Start of the character before byte `at` (> 0).
size_t PreviousCharacter(std::string_view s, size_t at) {
  size_t i = at - 1;
  while (i > 0 && IsContinuationByte(s[i])) --i;
  return i;
}

}  // namespace

// With "abc." and lines starting at 0 and 3, the mark is at byte 3 and the line feed goes in at
// byte 2, so "c." becomes the second line.
std::optional<std::string> TextFit::FixFirstMarkLine(std::string_view text, const std::vector<size_t>& lineStarts) {
  for (size_t line = 1; line < lineStarts.size(); ++line) {
    const size_t first = lineStarts[line];
    if (first == 0 || first >= text.size() || !IsMark(CodePointAt(text, first))) continue;
    const size_t moved = PreviousCharacter(text, first);
    if (text[moved] == '\n' || moved <= lineStarts[line - 1]) continue;
    std::string MExplainText(text);
    MExplainText.insert(moved, 1, '\n');
    return MExplainText;
  }
  return std::nullopt;
}

eng::Text* TextFit::Widget() {
  if (!text_) text_ = node().GetComponent<eng::Text>();
  return text_.Get();
}

void TextFit::LateUpdate(float) {
  eng::Text* widget = Widget();
  if (!widget) return;
  const float width = node().size().x;
  if (widget->revision() == seenRevision_ && width == seenWidth_) return;
  MClearUpExplainMode();
  // Read after the passes, so that a revision their own edits have already raised does not start
  // another round.
  seenRevision_ = widget->revision();
  seenWidth_ = width;
}

void TextFit::MClearUpExplainMode() {
  eng::Text* widget = Widget();
  if (!widget) return;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const std::vector<size_t> MExpalinTextLine = TextLineStarts(*widget);
    std::optional<std::string> fixed = FixFirstMarkLine(widget->text(), MExpalinTextLine);
    if (!fixed) return;
    widget->set_text(std::move(*fixed));
  }
  eng::LogWarn("TextFit: gave up fixing the lines of \"" + widget->text() + "\" on node " + node().name());
}
