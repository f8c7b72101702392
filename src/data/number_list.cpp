/*
 * Writes a list of ints as lines of text and reads it back, using StoredLines to split.
 */
#include "data/number_list.h"

#include <charconv>

#include "data/stored_lines.h"

std::string NumberListText(std::span<const int> numbers) {
  std::string text;
  text.reserve(numbers.size() * 4);
  // The longest 32-bit int, "-2147483648", takes 11 characters.
  char digits[16];
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += '\n';
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, numbers[i]);
    text.append(digits, end);
  }
  return text;
}

std::optional<std::vector<int>> ParseNumberList(std::string_view text) {
  const std::vector<StoredLine> lines = StoredLines(text);
  if (lines.empty()) return std::nullopt;
  std::vector<int> numbers;
  numbers.reserve(lines.size());
  for (const StoredLine& line : lines) {
    const std::string_view piece = line.text;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // from_chars stops at the first foreign character, so "12x" parses as 12 but leaves the
    // pointer short and fails the whole list.
    if (ec != std::errc{} || ptr != piece.data() + piece.size()) return std::nullopt;
    numbers.push_back(value);
  }
  return numbers;
}
