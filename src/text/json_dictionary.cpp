/*
 * Turns line-based JSON text into a sorted table, all or nothing. ToDictinary cuts the text at
 * line feeds and hands each finished line to ReadPair, which returns a pair or fills in a reason;
 * the first reason clears what was gathered and ends the reading with the line's number.
 */
#include "text/json_dictionary.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// The pair on one line, or why it is not one.
std::optional<MyKeyValuePair> ReadPair(std::string_view line, std::string& why) {
  json object;
  try {
    object = json::parse(line);
  } catch (const json::parse_error& e) {
    why = "not a JSON object (syntax error at byte " + std::to_string(e.byte) + " of the line)";
    return std::nullopt;
  } catch (const json::exception& e) {
    // A number past what a double holds, and the reader's other refusals.
    why = std::string("not a JSON object (") + e.what() + ")";
    return std::nullopt;
  }
  if (!object.is_object()) {
    why = "not a JSON object";
    return std::nullopt;
  }
  MyKeyValuePair pair;
  for (auto [name, out] : {std::pair<const char*, std::string*>{"key", &pair.key}, {"value", &pair.value}}) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) {
      why = std::string("the member \"") + name + "\" is missing or not a text";
      return std::nullopt;
    }
    *out = it->get<std::string>();
  }
  return pair;
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t\r") == std::string_view::npos; }

}  // namespace

JsonDictionaryResult JsonDictionary::ToDictinary(std::string_view data) {
  JsonDictionaryResult result;
  int line = 1;
  for (size_t start = 0;; ++line) {
    const size_t end = data.find('\n', start);
    const std::string_view piece = data.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end == std::string_view::npos) {
      if (!IsBlank(piece)) result.ignoredLine = line;
      return result;
    }
    std::string why;
    std::optional<MyKeyValuePair> pair = ReadPair(piece, why);
    // Checked before the insertion because emplace would silently keep the first value.
    if (pair && result.dictionary.contains(pair->key)) why = "the key \"" + pair->key + "\" is repeated";
    // ReadPair fills `why` on each failing path, so an empty reason means `pair` holds a value. A
    // blank line before the last line feed is a syntax error and refuses the text.
    if (!why.empty()) {
      result.dictionary.clear();
      result.error = JsonDictionaryError{line, std::move(why)};
      return result;
    }
    result.dictionary.emplace(std::move(pair->key), std::move(pair->value));
    start = end + 1;
  }
}
