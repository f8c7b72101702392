#pragma once
// The stored form of a list of numbers: decimal integers separated by single line feeds, no
// line feed at the end, the empty text for an empty list.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::string NumberListText(std::span<const int> numbers);
// The numbers of a stored list, one per line as StoredLines reads them (blank lines, carriage
// returns and spaces around a number are taken); nullopt when the text holds no number or any
// line is not a plain decimal int (optional minus sign, digits, nothing else).
std::optional<std::vector<int>> ParseNumberList(std::string_view text);
