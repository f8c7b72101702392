#pragma once
// Keeps the lines of the text widget on its node from starting with a closing punctuation mark:
// whenever the widget's picture is rebuilt, a line that would start with a mark takes the last
// character of the line before down with it (a line feed goes in before that character).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/node.h"

namespace eng {
class Text;
}

class TextFit : public eng::Behaviour {
 public:
  // The marks that must not begin a line.
  static constexpr std::u32string_view markList = U"！？，。《》）：“‘、；+-.";
  // Passes run on one rebuild at most; a text that needs more is left as it is then (logged).
  static constexpr int kMaxPasses = 64;

  static bool IsMark(char32_t c) { return markList.find(c) != std::u32string_view::npos; }

  // One pass of the fix over `text` laid out in lines beginning at the byte offsets
  // `lineStarts`: the first line from the second on that starts with a mark gets a line feed
  // inserted before the last character of the line above. A line is skipped when that would
  // not help: the line above ends in a line feed or holds a single character. Nullopt when no
  // line was changed.
  static std::optional<std::string> FixFirstMarkLine(std::string_view text, const std::vector<size_t>& lineStarts);

  // Fixes the widget's text when its picture changed since the last look.
  void LateUpdate(float dt) override;
  // Runs passes over the widget's current layout until no line starts with a mark.
  void MClearUpExplainMode();

 private:
  eng::Text* Widget();
  eng::Handle<eng::Text> text_;
  uint64_t seenRevision_ = 0;
  float seenWidth_ = -1;  // the picture is not always rebuilt yet when the width changes
};
