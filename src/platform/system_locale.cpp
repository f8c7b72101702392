/*
 * Turns a locale name into language and country codes and decides where that name comes from.
 * ParseLocaleName reads the override, the environment's value and the name checked against the
 * shipped languages, so all three follow the same spelling rules. MakeSystemLocale returns either
 * codes fixed at creation or a locale that asks the environment again on each question.
 */
#include "platform/system_locale.h"

#include <algorithm>
#include <cstdlib>

#include "engine/log.h"
#include "text/language_setup.h"
#include "text/my_system_language.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::optional<std::string> LanguagePart(std::string_view s) {
  if (s.size() < 2 || s.size() > 8 || !std::all_of(s.begin(), s.end(), IsAsciiLetter)) return std::nullopt;
  return Lower(s);
}

std::optional<std::string> CountryPart(std::string_view s) {
  const bool letters = s.size() == 2 && std::all_of(s.begin(), s.end(), IsAsciiLetter);
  const bool digits = s.size() == 3 && std::all_of(s.begin(), s.end(), IsAsciiDigit);
  if (!letters && !digits) return std::nullopt;
  return Upper(s);
}

std::optional<std::string> RealEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace

// Cuts at whichever of '.' and '@' comes first; a missing one gives npos, the largest value, so
// the minimum still works. "sr_RS@latin" becomes "sr_RS" and splits into "sr" and "RS".
LocaleCodes ParseLocaleName(std::string_view name) {
  // language[_territory][.codeset][@modifier]
  name = name.substr(0, std::min(name.find('.'), name.find('@')));
  if (name == "C" || name == "POSIX") return {};
  const size_t split = name.find_first_of("_-");
  LocaleCodes codes;
  codes.language = LanguagePart(name.substr(0, split));
  // A country counts only beside a valid language. Everything after the first separator is one
  // part, so "zh_Hant_TW" offers "Hant_TW", which fails the check and leaves the country absent.
  if (codes.language && split != std::string_view::npos) codes.country = CountryPart(name.substr(split + 1));
  return codes;
}

ProcessLocale::ProcessLocale(Environment environment)
    : environment_(environment ? std::move(environment) : Environment(RealEnvironment)) {}

LocaleCodes ProcessLocale::Read() const {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::optional<std::string> value = environment_(variable);
    // The first non-empty variable settles the answer: LC_ALL=C yields no codes even when LANG
    // names a language.
    if (value && !value->empty()) return ParseLocaleName(*value);
  }
  return {};
}

bool NamesAShippedLanguage(std::string_view name) {
  const LocaleCodes codes = ParseLocaleName(name);
  if (!codes.language) return false;
  const MySystemLanguage language = LanguageForLocale(*codes.language, codes.country);
  const auto& shipped = ShippedLanguageSetup().languagelist;
  return std::find(shipped.begin(), shipped.end(), language) != shipped.end();
}

std::unique_ptr<SystemLocale> MakeSystemLocale(std::string_view languageOverride) {
  if (!languageOverride.empty()) {
    LocaleCodes codes = ParseLocaleName(languageOverride);
    // The warning changes nothing in the result: the parsed codes are kept, and the process locale
    // is not consulted.
    if (!NamesAShippedLanguage(languageOverride))
      eng::LogWarn("SystemLocale: \"" + std::string(languageOverride) + "\" names no language; the default language is used");
    return std::make_unique<FixedLocale>(std::move(codes));
  }
  return std::make_unique<ProcessLocale>();
}
