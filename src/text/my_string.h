#pragma once
// Composed texts, and (inherited) the preference store's key constants, so every key is also
// MyString::KEY. Each result is a string of its own.
#include <fmt/format.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "data/my_string_keys.h"

struct MyString : MyStringKeys {
  // The texts one after another, with no placeholders: Format({"bg", "3"}) is "bg3".
  static std::string Format(std::initializer_list<std::string_view> strings);

  // `s` with "{0}", "{1}", ... replaced by the arguments. A format that does not fit its
  // arguments (a translation is outside input) is logged and answered unformatted.
  template <typename... Args>
  static std::string AppendFormat(std::string_view s, const Args&... o) {
    try {
      return fmt::format(fmt::runtime(s), o...);
    } catch (const fmt::format_error& e) {
      return Unformatted(s, e.what());
    }
  }

 private:
  static std::string Unformatted(std::string_view s, std::string_view why);
};
