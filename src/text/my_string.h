#pragma once
// Composed texts, and (inherited) the preference store's key constants, so every key is also
// MyString::KEY. Each result is a string of its own.
#include <fmt/format.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "data/my_string_keys.h"

struct MyString : MyStringKeys {
  // The texts one after another, with no placeholders: Format({"bg", "3"}) is "bg3".
  static std::string Format(std::initializer_list<std::string_view> strings);

  // A field may pad or cut to at most this many characters: translations need a handful, and
  // a width written by mistake must not make a text of millions.
  static constexpr long kMaxFormatWidth = 256;

  // `s` with "{0}", "{1}", ... replaced by the arguments. A format that does not fit its
  // arguments (a translation is outside input), or asks for a width or precision above
  // kMaxFormatWidth or taken from an argument, is logged and answered unformatted.
  template <typename... Args>
  static std::string AppendFormat(std::string_view s, const Args&... o) {
    if (const auto why = WidthProblem(s)) return Unformatted(s, *why);
    try {
      return fmt::format(fmt::runtime(s), o...);
    } catch (const fmt::format_error& e) {
      return Unformatted(s, e.what());
    }
  }

  // Why the format's widths or precisions are refused, or nothing when they are within bounds.
  static std::optional<std::string> WidthProblem(std::string_view s);

 private:
  static std::string Unformatted(std::string_view s, std::string_view why);
};
