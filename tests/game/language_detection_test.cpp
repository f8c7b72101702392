/*
 * Checks how a system locale becomes the language shown: a locale name or the process environment
 * is parsed into a language and a country code, the pair selects a language value, and that value
 * names the file the manager reads. The earlier tests take these steps one by one as tables of
 * cases; the last one joins selection and reading with a fixed locale and fake files. No expected
 * result depends on the machine's own locale, because the environment and the files are passed in
 * as functions. A missing code is carried as nullopt, and a language that is not shipped ends in
 * the default one.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "language_fixture.h"
#include "platform/system_locale.h"
#include "text/language_linser_system.h"
#include "text/language_manager.h"
#include "text/my_system_language.h"

using L = MySystemLanguage;
using language_testing::FakeLanguageFiles;
using language_testing::PathOf;

namespace {

// An absent code, which the tables keep apart from an empty string: that would be a code that is
// present but blank.
std::optional<std::string> None() { return std::nullopt; }

}  // namespace

// The mapping is many to one: "id" and "in" both give Indonesian, "nn" and "nb" both give
// Norwegian. "sr" and "hr" stay apart, as SerboCroatian and Croatian.
TEST(LanguageDetection, EverySystemCodeSelectsItsLanguage) {
  // A std::map keeps the first of two entries with the same key and drops the other silently, so a
  // code listed twice here would be tested only once.
  const std::map<std::string, L> codes = {
      {"af", L::Afrikaans}, {"ar", L::Arabic},     {"eu", L::Basque},     {"be", L::Belarusian},
      {"bg", L::Bulgarian}, {"ca", L::Catalan},    {"cs", L::Czech},      {"da", L::Danish},
      {"nl", L::Dutch},     {"en", L::English},    {"et", L::Estonian},   {"fo", L::Faroese},
      {"fi", L::Finnish},   {"fr", L::French},     {"de", L::German},     {"el", L::Greek},
      {"he", L::Hebrew},    {"hu", L::Hungarian},  {"is", L::Icelandic},  {"id", L::Indonesian},
      {"in", L::Indonesian}, {"it", L::Italian},   {"ja", L::Japanese},   {"ko", L::Korean},
      {"lv", L::Latvian},   {"lt", L::Lithuanian}, {"nn", L::Norwegian},  {"nb", L::Norwegian},
      {"pl", L::Polish},    {"pt", L::Portuguese}, {"ro", L::Romanian},   {"ru", L::Russian},
      {"sr", L::SerboCroatian}, {"sk", L::Slovak}, {"sl", L::Slovenian},  {"es", L::Spanish},
      {"sv", L::Swedish},   {"th", L::Thai},       {"tr", L::Turkish},    {"uk", L::Ukrainian},
      {"vi", L::Vietnamese}, {"zh", L::ChineseSimplified}, {"hi", L::Hindi}, {"hr", L::Croatian},
      {"ms", L::Malay},
  };
  for (const auto& [code, language] : codes) EXPECT_EQ(LanguageForCode(code), language) << code;
  // Exact comparison: no case folding, no region suffix, no legacy aliases beyond "in".
  for (const char* code : {"EN", "Fi", "zh-TW", "zh_CN", "iw", "no", "xx", ""})
    EXPECT_EQ(LanguageForCode(code), std::nullopt) << code;
}

// The country is consulted for "zh" alone, and only an exact TW or HK moves the result away from
// ChineseSimplified. Without a language code the country decides nothing: an absent code with TW
// is Unknown, not ChineseTW.
TEST(LanguageDetection, ChineseFollowsTheCountryAndOtherLanguagesIgnoreIt) {
  struct Case {
    std::optional<std::string> code, country;
    L expected;
  };
  const std::vector<Case> cases = {
      {"zh", "TW", L::ChineseTW},
      {"zh", "HK", L::ChineseHK},
      {"zh", "CN", L::ChineseSimplified},
      {"zh", "SG", L::ChineseSimplified},
      {"zh", None(), L::ChineseSimplified},
      {"zh", "tw", L::ChineseSimplified},  // countries are compared exactly too
      {"en", "TW", L::English},
      {"pt", "HK", L::Portuguese},
      {None(), "TW", L::Unknown},
      {"xx", None(), L::Unknown},
  };
  for (const Case& c : cases) {
    // The views point into the strings held by `cases`, which outlive the call. An absent code has
    // to stay nullopt here rather than turn into an empty view.
    const std::optional<std::string_view> code = c.code ? std::optional<std::string_view>(*c.code) : std::nullopt;
    const std::optional<std::string_view> country =
        c.country ? std::optional<std::string_view>(*c.country) : std::nullopt;
    EXPECT_EQ(LanguageForLocale(code, country), c.expected) << c.code.value_or("-") << "_" << c.country.value_or("-");
  }
}

TEST(LanguageDetection, FileNamesAndFontLanguagesOfTheValues) {
  EXPECT_EQ(LanguageManager::FilePath(L::English), "/Language/English.json");
  EXPECT_EQ(LanguageManager::FilePath(L::ChineseSimplified), "/Language/ChineseSimplified.json");
  EXPECT_EQ(LanguageManager::FilePath(L::Hugarian), "/Language/Hungarian.json");
  EXPECT_EQ(LanguageManager::FilePath(L::ChineseTW), "/Language/ChineseTW.json");
  // Values outside the enumeration give an empty name instead of reading past a table. The loop
  // below demands a name for each value under kMySystemLanguageCount, so 48 must lie at or beyond
  // that count.
  EXPECT_EQ(LanguageName(static_cast<L>(48)), "");
  EXPECT_EQ(LanguageName(static_cast<L>(-1)), "");
  EXPECT_EQ(FontLanguageCode(L::ChineseSimplified), "zh-cn");
  EXPECT_EQ(FontLanguageCode(L::ChineseTW), "zh-tw");
  EXPECT_EQ(FontLanguageCode(L::ChineseHK), "zh-hk");
  EXPECT_EQ(FontLanguageCode(L::Unknown), "");
  // Every value but Unknown has a distinct name and a font language.
  std::map<std::string_view, int> names;
  // Walking the integers relies on the language values running from 0 without gaps; a gap would
  // show up as an empty name.
  for (int value = 0; value < kMySystemLanguageCount; ++value) {
    const L l = static_cast<L>(value);
    EXPECT_FALSE(LanguageName(l).empty()) << value;
    // emplace reports false when the name is already in the map. Two values with one name would
    // share a language file. The map stores views, so the names must outlive the loop body.
    EXPECT_TRUE(names.emplace(LanguageName(l), value).second) << LanguageName(l);
    if (l != L::Unknown) {
      EXPECT_FALSE(FontLanguageCode(l).empty()) << value;
    }
  }
}

// The language is lowered and the country raised, so "ZH_cn" gives zh and CN; the codeset after a
// dot and the modifier after an at sign are dropped. A country that does not fit, such as GBR, is
// lost alone and the language stays, while an unusable language, as in "e_US", discards the
// country too. The digits 419 are accepted as a country.
TEST(SystemLocale, LocaleNamesGiveLanguageAndCountry) {
  struct Case {
    const char* name;
    LocaleCodes expected;
  };
  const std::vector<Case> cases = {
      {"fi_FI.UTF-8", {"fi", "FI"}},
      {"zh_TW", {"zh", "TW"}},
      {"zh-HK", {"zh", "HK"}},
      {"ZH_cn", {"zh", "CN"}},
      {"en", {"en", None()}},
      {"sr_RS@latin", {"sr", "RS"}},
      {"de_DE@euro", {"de", "DE"}},
      {"es_419.UTF-8", {"es", "419"}},
      {"en_GBR", {"en", None()}},
      {"C", {}},
      {"C.UTF-8", {}},
      {"POSIX", {}},
      {"", {}},
      {"1234", {}},
      {"e_US", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLocaleName(c.name), c.expected) << c.name;
}

// The order is LC_ALL, LC_MESSAGES, LANG. An empty value counts as not set and the search goes on,
// but "C" ends it with no codes at all, so LANG=fr_FR behind LC_ALL=C is never used.
TEST(SystemLocale, ProcessLocaleTakesTheFirstSetVariable) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    LocaleCodes expected;
  };
  const std::vector<Case> cases = {
      {{{"LC_ALL", "fi_FI.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "en_US"}}, {"fi", "FI"}},
      {{{"LC_MESSAGES", "de_DE"}, {"LANG", "en_US"}}, {"de", "DE"}},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "zh_TW.UTF-8"}}, {"zh", "TW"}},
      {{{"LC_ALL", "C"}, {"LANG", "fr_FR"}}, {}},  // a set variable decides, even the C locale
      {{}, {}},
  };
  for (const Case& c : cases) {
    // The lookup reads the case's map instead of the real environment. It returns nullopt for a
    // missing variable and an empty string for one set to nothing, so both forms of "not set"
    // reach ProcessLocale.
    const ProcessLocale locale([&](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    });
    EXPECT_EQ(locale.GetLanguage(), c.expected.language);
    EXPECT_EQ(locale.GetCountry(), c.expected.country);
  }
}

TEST(SystemLocale, TheLanguageOptionOverridesTheProcessLocale) {
  const std::unique_ptr<SystemLocale> fixed = MakeSystemLocale("zh_HK");
  EXPECT_EQ(fixed->GetLanguage(), "zh");
  EXPECT_EQ(fixed->GetCountry(), "HK");
  // An empty option falls back to the process locale. Only the type is checked, because its
  // answers would vary with the environment the test runs in.
  EXPECT_NE(dynamic_cast<ProcessLocale*>(MakeSystemLocale("").get()), nullptr);
}

// The detector reading a locale and the manager reading the file it selects.
TEST(LanguageDetection, TheDetectedLanguageOrTheDefaultIsRead) {
  struct Case {
    LocaleCodes locale;
    std::vector<L> shipped;
    L expected;
  };
  // When the detected language is not shipped, the default is read and not a related language:
  // zh_TW with only English and ChineseSimplified shipped gives English.
  const std::vector<Case> cases = {
      {{"fi", "FI"}, {L::English, L::Finnish}, L::Finnish},
      {{"th", "TH"}, {L::English, L::Finnish}, L::English},
      {{"zh", "TW"}, {L::English, L::ChineseTW, L::ChineseSimplified}, L::ChineseTW},
      {{"zh", "HK"}, {L::English, L::ChineseHK}, L::ChineseHK},
      {{"zh", "CN"}, {L::English, L::ChineseSimplified}, L::ChineseSimplified},
      {{"zh", None()}, {L::English, L::ChineseSimplified}, L::ChineseSimplified},
      {{"zh", "TW"}, {L::English, L::ChineseSimplified}, L::English},
      {{"hu", "HU"}, {L::English, L::Hungarian}, L::Hungarian},
      {{"xx", None()}, {L::English, L::Finnish}, L::English},
      {{}, {L::English, L::Finnish}, L::English},
  };
  for (const Case& c : cases) {
    FakeLanguageFiles files;
    // Each file holds its own language's name under one key, so the text looked up later tells
    // which file it came from.
    for (L l : c.shipped) files.Put(l, {{"键", std::string(LanguageName(l))}});
    LanguageSetup setup;
    setup.languagelist = c.shipped;
    setup.defaultLanguage = L::English;
    LanguageManager manager(setup, files.Reader());
    const FixedLocale locale(c.locale);
    LanguageLinser_System detector(manager, locale);
    detector.InitLoadLanguange();
    const std::string label = c.locale.language.value_or("-") + "_" + c.locale.country.value_or("-");
    // Comparing the whole list of reads also proves that a single file is read: the default is not
    // loaded first and then replaced.
    EXPECT_EQ(files.reads, std::vector<std::string>{PathOf(c.expected)}) << label;
    EXPECT_EQ(manager.CurrentLanguage(), c.expected) << label;
    EXPECT_EQ(manager.GetString("键"), LanguageName(c.expected)) << label;
  }
}
