#pragma once
// Reading back a stored list of lines (the deal order, the action log). The writer's form is
// fixed (single line feeds, none at the end), but a text that went through another tool may
// come back with carriage returns, blank lines, a line feed at either end or doubled spaces:
// none of these leave any doubt about what was stored, so the reader takes them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct StoredLine {
  size_t number;  // 1 for the text's first line
  std::string_view text;
};

// The lines of `text` that hold anything, split at line feeds, each without a carriage return
// and without spaces or tabs at its ends. Views into `text`.
std::vector<StoredLine> StoredLines(std::string_view text);

// `line` with every run of spaces inside it made one space.
std::string SingleSpaced(std::string_view line);
