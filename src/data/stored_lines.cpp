/*
 * Splits stored text into trimmed, numbered lines and collapses doubled spaces.
 */
#include "data/stored_lines.h"

#include <algorithm>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

}  // namespace

std::vector<StoredLine> StoredLines(std::string_view text) {
  std::vector<StoredLine> lines;
  size_t start = 0;
  for (size_t number = 1; start <= text.size(); ++number) {
    // Without a further line feed, find answers npos and the clamp ends the line at the text's
    // end.
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = Trimmed(text.substr(start, end - start));
    if (!line.empty()) lines.push_back({number, line});
    start = end + 1;
  }
  return lines;
}

std::string SingleSpaced(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  // A space is dropped only when the last character kept is a space.
  for (const char c : line)
    if (c != ' ' || out.empty() || out.back() != ' ') out.push_back(c);
  return out;
}
