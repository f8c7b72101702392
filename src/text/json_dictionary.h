#pragma once
// The text form of a key-to-text table: one JSON object {"key": ..., "value": ...} per line,
// every line ended by a line feed.
#include <map>
#include <optional>
#include <string>
#include <string_view>

// One entry's JSON shape.
struct MyKeyValuePair {
  std::string key;
  std::string value;
};

using LanguageTable = std::map<std::string, std::string, std::less<>>;

// Why a text was refused; `line` counts from 1.
struct JsonDictionaryError {
  int line = 0;
  std::string message;
};

struct JsonDictionaryResult {
  LanguageTable dictionary;                  // empty when refused
  std::optional<JsonDictionaryError> error;  // set when refused
  // Line number of a last piece that held something but was ignored for want of a line feed.
  std::optional<int> ignoredLine;
  bool ok() const { return !error; }
};

struct JsonDictionary {
  // Splits `data` at line feeds and reads every piece but the last as a MyKeyValuePair; the
  // piece after the last line feed is never read. A line that is not such an object or repeats
  // a key refuses the whole text. Never throws.
  static JsonDictionaryResult ToDictinary(std::string_view data);
};
