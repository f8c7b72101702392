#pragma once
// The languages the game can recognise, their system codes, their file names and the font
// language each one is drawn with.
#include <optional>
#include <string_view>

enum class MySystemLanguage : int {
  Afrikaans = 0,
  Arabic = 1,
  Basque = 2,
  Belarusian = 3,
  Bulgarian = 4,
  Catalan = 5,
  Chinese = 6,
  Czech = 7,
  Danish = 8,
  Dutch = 9,
  English = 10,
  Estonian = 11,
  Faroese = 12,
  Finnish = 13,
  French = 14,
  German = 15,
  Greek = 16,
  Hebrew = 17,
  Hugarian = 18,
  Hungarian = 18,
  Icelandic = 19,
  Indonesian = 20,
  Italian = 21,
  Japanese = 22,
  Korean = 23,
  Latvian = 24,
  Lithuanian = 25,
  Norwegian = 26,
  Polish = 27,
  Portuguese = 28,
  Romanian = 29,
  Russian = 30,
  SerboCroatian = 31,
  Slovak = 32,
  Slovenian = 33,
  Spanish = 34,
  Swedish = 35,
  Thai = 36,
  Turkish = 37,
  Ukrainian = 38,
  Vietnamese = 39,
  ChineseSimplified = 40,
  ChineseTraditional = 41,
  Unknown = 42,
  Hindi = 43,
  ChineseHK = 44,
  ChineseTW = 45,
  Croatian = 46,
  Malay = 47,
};

// Number of values, 0 to 47.
inline constexpr int kMySystemLanguageCount = 48;

// The language a system language code selects, compared exactly ("fi" gives Finnish, "zh"
// ChineseSimplified before its country is looked at); nullopt for any other code.
std::optional<MySystemLanguage> LanguageForCode(std::string_view code);
// The detection rule: a code and, for "zh", a country ("TW", then "HK"; anything else or none is
// ChineseSimplified). No code or an unknown one gives Unknown.
MySystemLanguage LanguageForLocale(std::optional<std::string_view> code, std::optional<std::string_view> country);
// The value's name as language files are named ("English", "ChineseSimplified"; value 18 is
// "Hungarian"); empty for a value outside the enumeration.
std::string_view LanguageName(MySystemLanguage language);
// The language tag the font is chosen by ("en", "zh-cn", "zh-tw", ...); empty for Unknown.
std::string_view FontLanguageCode(MySystemLanguage language);
