#include "data/number_list.h"

#include <algorithm>
#include <charconv>

std::string NumberListText(std::span<const int> numbers) {
  std::string text;
  text.reserve(numbers.size() * 4);
  char digits[16];
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += '\n';
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, numbers[i]);
    text.append(digits, end);
  }
  return text;
}

std::optional<std::vector<int>> ParseNumberList(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::vector<int> numbers;
  size_t start = 0;
  while (true) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view piece = text.substr(start, end - start);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (piece.empty() || ec != std::errc{} || ptr != piece.data() + piece.size()) return std::nullopt;
    numbers.push_back(value);
    if (end == text.size()) return numbers;
    start = end + 1;
  }
}
