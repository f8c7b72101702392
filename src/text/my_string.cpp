#include "text/my_string.h"

#include <algorithm>

#include "engine/log.h"

std::string MyString::Format(std::initializer_list<std::string_view> strings) {
  std::string sb;
  for (std::string_view s : strings) sb.append(s);
  return sb;
}

namespace {

// The largest number written in a field's format (after the colon): its width or its precision (a fill digit
// is a single one). A run of digits longer than any width is counted as just above the bound.
long LargestNumberIn(std::string_view format) {
  long largest = 0, run = 0;
  for (const char c : format) {
    run = c >= '0' && c <= '9' ? std::min(run * 10 + (c - '0'), MyString::kMaxFormatWidth + 1) : 0;
    largest = std::max(largest, run);
  }
  return largest;
}

}  // namespace

std::optional<std::string> MyString::WidthProblem(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '{') continue;
    if (i + 1 < s.size() && s[i + 1] == '{') {
      ++i;  // an escaped brace
      continue;
    }
    const size_t end = s.find_first_of("{}", i + 1);
    const size_t colon = s.find(':', i + 1);
    if (end == std::string_view::npos || colon > end) continue;  // no format after a colon; fmt judges the rest
    if (s[end] == '{') return "a width taken from an argument";
    if (LargestNumberIn(s.substr(colon + 1, end - colon - 1)) > kMaxFormatWidth)
      return "a width or precision above " + std::to_string(kMaxFormatWidth);
    i = end;
  }
  return std::nullopt;
}

std::string MyString::Unformatted(std::string_view s, std::string_view why) {
  eng::LogError("MyString: cannot format \"" + std::string(s) + "\": " + std::string(why) + "; shown unformatted");
  return std::string(s);
}
