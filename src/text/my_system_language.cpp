/*
 * Translates between system locale codes, language values, file names and font tags, all through
 * one constant table. Lookups by value index the table directly, while lookups by code scan it
 * from the top and take the first row that matches. The locale rule builds on the code scan and
 * splits only Chinese further, by country. No state is kept, so the functions can be called in any
 * order.
 */
#include "text/my_system_language.h"

#include <array>

namespace {

// The code scan stops at the first match, so a code belongs in one row only. Font tags may repeat,
// as "zh-cn" does for Chinese and ChineseSimplified.
struct LanguageInfo {
  MySystemLanguage value;
  std::string_view name;
  std::array<std::string_view, 2> codes;  // system codes that select it; empty when never selected
  std::string_view font;
};

using L = MySystemLanguage;

// Indexed by value.
constexpr std::array<LanguageInfo, kMySystemLanguageCount> kLanguages = {{
    {L::Afrikaans, "Afrikaans", {"af", ""}, "af"},
    {L::Arabic, "Arabic", {"ar", ""}, "ar"},
    {L::Basque, "Basque", {"eu", ""}, "eu"},
    {L::Belarusian, "Belarusian", {"be", ""}, "be"},
    {L::Bulgarian, "Bulgarian", {"bg", ""}, "bg"},
    {L::Catalan, "Catalan", {"ca", ""}, "ca"},
    {L::Chinese, "Chinese", {"", ""}, "zh-cn"},
    {L::Czech, "Czech", {"cs", ""}, "cs"},
    {L::Danish, "Danish", {"da", ""}, "da"},
    {L::Dutch, "Dutch", {"nl", ""}, "nl"},
    {L::English, "English", {"en", ""}, "en"},
    {L::Estonian, "Estonian", {"et", ""}, "et"},
    {L::Faroese, "Faroese", {"fo", ""}, "fo"},
    {L::Finnish, "Finnish", {"fi", ""}, "fi"},
    {L::French, "French", {"fr", ""}, "fr"},
    {L::German, "German", {"de", ""}, "de"},
    {L::Greek, "Greek", {"el", ""}, "el"},
    {L::Hebrew, "Hebrew", {"he", ""}, "he"},
    {L::Hungarian, "Hungarian", {"hu", ""}, "hu"},
    {L::Icelandic, "Icelandic", {"is", ""}, "is"},
    {L::Indonesian, "Indonesian", {"id", "in"}, "id"},
    {L::Italian, "Italian", {"it", ""}, "it"},
    {L::Japanese, "Japanese", {"ja", ""}, "ja"},
    {L::Korean, "Korean", {"ko", ""}, "ko"},
    {L::Latvian, "Latvian", {"lv", ""}, "lv"},
    {L::Lithuanian, "Lithuanian", {"lt", ""}, "lt"},
    {L::Norwegian, "Norwegian", {"nn", "nb"}, "nb"},
    {L::Polish, "Polish", {"pl", ""}, "pl"},
    {L::Portuguese, "Portuguese", {"pt", ""}, "pt"},
    {L::Romanian, "Romanian", {"ro", ""}, "ro"},
    {L::Russian, "Russian", {"ru", ""}, "ru"},
    {L::SerboCroatian, "SerboCroatian", {"sr", ""}, "sr"},
    {L::Slovak, "Slovak", {"sk", ""}, "sk"},
    {L::Slovenian, "Slovenian", {"sl", ""}, "sl"},
    {L::Spanish, "Spanish", {"es", ""}, "es"},
    {L::Swedish, "Swedish", {"sv", ""}, "sv"},
    {L::Thai, "Thai", {"th", ""}, "th"},
    {L::Turkish, "Turkish", {"tr", ""}, "tr"},
    {L::Ukrainian, "Ukrainian", {"uk", ""}, "uk"},
    {L::Vietnamese, "Vietnamese", {"vi", ""}, "vi"},
    {L::ChineseSimplified, "ChineseSimplified", {"zh", ""}, "zh-cn"},
    {L::ChineseTraditional, "ChineseTraditional", {"", ""}, "zh-tw"},
    {L::Unknown, "Unknown", {"", ""}, ""},
    {L::Hindi, "Hindi", {"hi", ""}, "hi"},
    {L::ChineseHK, "ChineseHK", {"", ""}, "zh-hk"},
    {L::ChineseTW, "ChineseTW", {"", ""}, "zh-tw"},
    {L::Croatian, "Croatian", {"hr", ""}, "hr"},
    {L::Malay, "Malay", {"ms", ""}, "ms"},
}};

// Checks while compiling that row i holds value i, which InfoOf relies on; a row out of order
// would give a language another one's name and font. A row left out at the end fails too: it is
// zero-filled, so its value reads 0 (Afrikaans) at index 47.
static_assert([] {
  for (size_t i = 0; i < kLanguages.size(); ++i)
    if (static_cast<size_t>(kLanguages[i].value) != i) return false;
  return true;
}());

// Null for a value outside 0 to 47, as a cast integer can be. The index stays signed, so -1 is
// refused before the conversion to size_t.
const LanguageInfo* InfoOf(MySystemLanguage language) {
  const auto index = static_cast<int>(language);
  return index >= 0 && index < kMySystemLanguageCount ? &kLanguages[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

std::optional<MySystemLanguage> LanguageForCode(std::string_view code) {
  // Unused code slots hold an empty string, so an empty code would match the second slot of the
  // first row and give Afrikaans.
  if (code.empty()) return std::nullopt;
  for (const LanguageInfo& info : kLanguages)
    for (std::string_view c : info.codes)
      if (c == code) return info.value;
  return std::nullopt;
}

MySystemLanguage LanguageForLocale(std::optional<std::string_view> code, std::optional<std::string_view> country) {
  if (!code) return L::Unknown;
  const std::optional<MySystemLanguage> found = LanguageForCode(*code);
  if (!found) return L::Unknown;
  // Only "zh" finds ChineseSimplified, so the country plays no part for other languages: "pt" with
  // "TW" is Portuguese.
  if (*found != L::ChineseSimplified) return *found;
  if (country == "TW") return L::ChineseTW;
  if (country == "HK") return L::ChineseHK;
  return L::ChineseSimplified;
}

std::string_view LanguageName(MySystemLanguage language) {
  const LanguageInfo* info = InfoOf(language);
  return info ? info->name : std::string_view{};
}

std::string_view FontLanguageCode(MySystemLanguage language) {
  // Unknown has a row with an empty tag, so an empty answer does not tell it from a value outside
  // the table.
  const LanguageInfo* info = InfoOf(language);
  return info ? info->font : std::string_view{};
}
