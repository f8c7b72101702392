/*
 * Checks language files from raw text to lookup: first the parser that turns lines of JSON objects
 * into a table, then the manager that reads such files, reports bad ones and cuts long texts, and
 * last the shipped files themselves. The parser and manager tests use text built in memory, while
 * the shipped test needs MARROWFIN_ASSETS and MARROWFIN_SOURCE to find the built assets and the
 * source tree. It collects the keys the code looks up from that source and demands a text for each
 * in each shipped language. Captured log output serves as evidence throughout, since a bad file is
 * reported there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/text.h"
#include "language_fixture.h"
#include "support/harness.h"
#include "text/json_dictionary.h"
#include "text/language_manager.h"
#include "text/language_setup.h"
#include "text/my_string.h"

using L = MySystemLanguage;
using language_testing::FakeLanguageFiles;

// Only text closed by a line feed is parsed. The order of members is free, extra members are
// ignored, an empty key is a valid entry, and a carriage return before the line feed does no harm.
TEST(JsonDictionary, ReadsEveryLineButThePieceAfterTheLastLineFeed) {
  struct Case {
    const char* label;
    std::string data;
    LanguageTable expected;
    // Counted from 1, and absent when the text is empty or ends in a line feed. Two records with
    // no line feed after the second give 2, and only the first is kept.
    std::optional<int> ignoredLine;
  };
  const std::vector<Case> cases = {
      {"two lines", "{\"key\":\"a\",\"value\":\"A\"}\n{\"key\":\"b\",\"value\":\"B\"}\n", {{"a", "A"}, {"b", "B"}}, {}},
      {"last line without LF", "{\"key\":\"a\",\"value\":\"A\"}\n{\"key\":\"b\",\"value\":\"B\"}", {{"a", "A"}}, 2},
      {"single line without LF", "{\"key\":\"a\",\"value\":\"A\"}", {}, 1},
      {"empty", "", {}, {}},
      {"CRLF line ends", "{\"key\":\"a\",\"value\":\"A\"}\r\n{\"key\":\"b\",\"value\":\"B\"}\r\n", {{"a", "A"}, {"b", "B"}}, {}},
      {"escapes and extra members", "{\"value\":\"\\\"{0}\\\"\\n\",\"key\":\"引号\",\"note\":1}\n", {{"引号", "\"{0}\"\n"}}, {}},
      {"empty texts", "{\"key\":\"\",\"value\":\"\"}\n", {{"", ""}}, {}},
  };
  for (const Case& c : cases) {
    const JsonDictionaryResult result = JsonDictionary::ToDictinary(c.data);
    // An ignored last line is not an error: the result is still ok and the lines before it are
    // kept.
    EXPECT_TRUE(result.ok()) << c.label;
    EXPECT_EQ(result.dictionary, c.expected) << c.label;
    EXPECT_EQ(result.ignoredLine, c.ignoredLine) << c.label;
  }
}

// Parsing is all or nothing: after an error the dictionary is empty, even when good lines came
// first.
TEST(JsonDictionary, RefusesTheWholeTextAtTheFirstBadLine) {
  struct Case {
    const char* label;
    std::string data;
    int line;
    // A fragment the error message must contain, not the whole message.
    const char* why;
  };
  const std::string good = "{\"key\":\"a\",\"value\":\"A\"}\n";
  // Stripping the final line feed from `good` puts two objects on one line. The lone byte C3
  // starts a two-byte UTF-8 character that never ends. 1e400 is beyond the largest double, about
  // 1.8e308, and spoils its line although "x" is a member the parser otherwise ignores.
  const std::vector<Case> cases = {
      {"repeated key", good + "{\"key\":\"b\",\"value\":\"B\"}\n{\"key\":\"a\",\"value\":\"C\"}\n", 3, "repeated"},
      {"not JSON", good + "key = value\n", 2, "not a JSON object"},
      {"JSON but not an object", good + "[\"a\",\"A\"]\n", 2, "not a JSON object"},
      {"blank line", good + "\n" + good, 2, "not a JSON object"},
      {"missing value", "{\"key\":\"a\"}\n", 1, "\"value\""},
      {"value not a text", "{\"key\":\"a\",\"value\":60}\n", 1, "\"value\""},
      {"key not a text", "{\"key\":null,\"value\":\"A\"}\n", 1, "\"key\""},
      {"two objects on a line", good.substr(0, good.size() - 1) + good, 1, "not a JSON object"},
      {"bad UTF-8", "{\"key\":\"\xC3\",\"value\":\"A\"}\n", 1, "not a JSON object"},
      {"number past a double", good + "{\"key\":\"n\",\"value\":\"v\",\"x\":1e400}\n", 2, "not a JSON object"},
  };
  for (const Case& c : cases) {
    const JsonDictionaryResult result = JsonDictionary::ToDictinary(c.data);
    // This must be fatal, as the next lines dereference `error`, which a successful result need
    // not hold.
    ASSERT_FALSE(result.ok()) << c.label;
    EXPECT_EQ(result.error->line, c.line) << c.label;
    EXPECT_NE(result.error->message.find(c.why), std::string::npos) << c.label << ": " << result.error->message;
    EXPECT_TRUE(result.dictionary.empty()) << c.label;
  }
}

// A language file is outside input: a broken one is reported with its path and line, and the
// table shown before stays.
TEST(LanguageFile, AMalformedFileIsReportedAndThePreviousTableStays) {
  struct Case {
    const char* label;
    std::string content;
    std::string where;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const std::string line = "{\"key\":\"你好\",\"value\":\"你好\"}\n";
  const std::vector<Case> cases = {
      {"no byte-order mark", line, "line 1"},
      {"repeated key", bom + line + line, "line 2"},
      {"not an object", bom + line + "你好=你好\n", "line 2"},
      {"empty file", "", "line 1"},
  };
  for (const Case& c : cases) {
    FakeLanguageFiles files;
    language_testing::PutTwoLanguages(files);
    LanguageManager manager(language_testing::TwoLanguages(), files.Reader());
    manager.LoadLanguae();
    ASSERT_EQ(manager.GetString("你好"), "Hello");
    int notified = 0;
    manager.AddOnLanguageChange([&] { ++notified; });
    // The file is replaced only after English has loaded, so the failure happens during a switch,
    // with a table and a listener already in place.
    files.PutRaw(L::ChineseSimplified, c.content);
    eng::LogCapture log;
    // The return value is true even for a refused file, so a caller cannot use it to learn whether
    // the new table is in use; LoadedLanguage and the log tell that.
    EXPECT_TRUE(manager.UpdateLoadLanguae(L::ChineseSimplified)) << c.label;
    EXPECT_TRUE(log.Contains("/Language/ChineseSimplified.json " + c.where)) << c.label;
    EXPECT_EQ(manager.GetString("你好"), "Hello") << c.label;
    EXPECT_EQ(manager.LoadedLanguage(), L::English) << c.label;
    // Listeners hear only of a table that was really exchanged, so a refused file must not make
    // them refresh.
    EXPECT_EQ(notified, 0) << c.label;
  }
}

TEST(LanguageFile, ALastLineWithoutLineFeedIsLostWithAWarning) {
  FakeLanguageFiles files;
  // The second record is added by hand after the finished file text because it must lack its line
  // feed. The lookup of its key then gives an empty string, as for an unknown key.
  files.PutRaw(L::English, language_testing::FileText({{"你好", "Hello"}}) + "{\"key\":\"再见\",\"value\":\"Goodbye\"}");
  LanguageManager manager(language_testing::TwoLanguages(), files.Reader());
  eng::LogCapture log;
  manager.LoadLanguae();
  EXPECT_EQ(manager.GetString("你好"), "Hello");
  EXPECT_TRUE(log.Contains("/Language/English.json line 2"));
  EXPECT_EQ(manager.GetString("再见"), "");
}

// No widget draws more than Text::kMaxBytes of a text, so a translation longer than that is cut
// once where it is read (at a whole character) rather than carried about in full.
TEST(LanguageFile, TextsLongerThanAnyWidgetDrawsAreCutWhenRead) {
  // The two-byte character straddles the limit: its first byte is number kMaxBytes and its second
  // is one past it. Cutting exactly at the limit would leave half a character, so the cut falls
  // back to kMaxBytes - 1 bytes.
  const std::string longest = std::string(eng::Text::kMaxBytes - 1, 'a') + "\xC3\xA9";
  FakeLanguageFiles files;
  files.PutRaw(L::English, language_testing::FileText({{"你好", "Hello"},
                                                       {"长", longest + std::string(100000, 'b')},
                                                       {"也长", std::string(eng::Text::kMaxBytes + 1, 'c')},
                                                       {"刚好", std::string(eng::Text::kMaxBytes, 'd')}}));
  LanguageManager manager(language_testing::TwoLanguages(), files.Reader());
  eng::LogCapture log;
  manager.LoadLanguae();
  EXPECT_EQ(manager.GetString("你好"), "Hello");
  EXPECT_EQ(manager.GetString("长"), std::string(eng::Text::kMaxBytes - 1, 'a'));
  EXPECT_EQ(manager.GetString("也长"), std::string(eng::Text::kMaxBytes, 'c'));
  EXPECT_EQ(manager.GetString("刚好"), std::string(eng::Text::kMaxBytes, 'd'));
  // Two of the four texts are too long, but only one gets a detailed line; the total follows in a
  // summary, so a file full of long texts cannot flood the log. A text of exactly kMaxBytes is not
  // counted.
  EXPECT_EQ(log.Count("bytes long; it is cut to"), 1u);
  EXPECT_TRUE(log.Contains("2 texts in all are cut"));
}

namespace {

// An unset variable gives an empty path. Callers must check for that first, since appending "src"
// to it would search the working directory.
std::filesystem::path SourceFolder() {
  const char* source = std::getenv("MARROWFIN_SOURCE");
  return source ? std::filesystem::path(source) : std::filesystem::path{};
}

bool HasHanCharacter(const std::string& s) {
  // U+4E00..U+9FFF is E4 B8 80 .. E9 BF BF in UTF-8.
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    // The lead byte alone decides. Continuation bytes are 80 to BF and cannot match, Japanese kana
    // start with E3 and Korean syllables with EA or above. The cast is needed because a signed
    // char would make these bytes negative.
    const auto b = static_cast<unsigned char>(s[i]);
    if (b >= 0xE4 && b <= 0xE9) return true;
  }
  return false;
}

// Keys the code looks up by literal, and the keys that scene settings name.
std::set<std::string> KeysTheCodeUses() {
  // These keys are listed by hand because the scan below finds only literals written directly
  // inside a GetString call. A key that reaches the lookup by another way goes unchecked unless it
  // is added here or stands in the setup's templates.
  std::set<std::string> keys = {"点我进入游戏！", "回来玩纸牌吧", "请开启权限后重试", "取消_权限", "授权"};
  const std::regex literal(R"(GetString\(\s*\"([^\"]+)\"\s*\))");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceFolder() / "src")) {
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    // The regex iterators point into this string, so it needs a name and must outlive the loop.
    // Whole files are searched, not single lines, because a call may break between the bracket and
    // its literal.
    const std::string s = text.str();
    // Language keys are Chinese source texts; other stores' keys are not.
    for (std::sregex_iterator it(s.begin(), s.end(), literal), end; it != end; ++it)
      if (HasHanCharacter((*it)[1])) keys.insert((*it)[1]);
  }
  // Empty templates are skipped: an empty key has no text to demand.
  for (const std::string& key : ShippedLanguageSetup().template_)
    if (!key.empty()) keys.insert(key);
  return keys;
}

}  // namespace

// The shipped files as the game reads them from the built asset folder.
TEST(ShippedLanguages, EveryFileLoadsCleanAndCoversEveryKeyTheGameUses) {
  const std::filesystem::path folder = testing_support::BuiltAssets();
  ASSERT_FALSE(folder.empty()) << "MARROWFIN_ASSETS is not set";
  eng::Assets assets(folder, nullptr);
  const LanguageSetup setup = ShippedLanguageSetup();
  ASSERT_EQ(setup.defaultLanguage, L::English);
  ASSERT_FALSE(SourceFolder().empty()) << "MARROWFIN_SOURCE is not set";
  const std::set<std::string> keys = KeysTheCodeUses();
  std::optional<std::set<std::string>> firstKeys;
  for (L language : setup.languagelist) {
    // A fresh capture for each language, opened before the manager exists, so that whatever is
    // logged while loading or looking up counts against this language alone.
    eng::LogCapture log;
    LanguageManager manager(setup, AssetLanguageReader(assets));
    ASSERT_TRUE(manager.LoadLanguaeInfo(language)) << LanguageName(language);
    for (const std::string& key : keys) EXPECT_NE(manager.GetString(key), "") << LanguageName(language) << ": " << key;
    for (int id : {kTextQuitGame, kTextResetStatistics, kTextSpendCoins, kTextNotEnoughCoins, kTextWatchVideoForCoins})
      EXPECT_NE(manager.GetString(id), "") << LanguageName(language) << ": id " << id;
    // These two texts carry an amount. Formatting with 60 must put the number in and leave no
    // brace behind, which catches a translation with a damaged or additional placeholder.
    for (int id : {kTextSpendCoins, kTextWatchVideoForCoins}) {
      const std::string text = manager.GetString(id);
      EXPECT_NE(text.find("{0}"), std::string::npos) << LanguageName(language) << ": id " << id;
      const std::string composed = MyString::AppendFormat(text, 60);
      EXPECT_NE(composed.find("60"), std::string::npos) << composed;
      EXPECT_EQ(composed.find('{'), std::string::npos) << composed;
    }
    // A dropped last line or a cut text is logged as well, so this demands more than a successful
    // load. The message calls front() only when the check fails, and then there is at least one
    // line.
    EXPECT_TRUE(log.lines().empty()) << LanguageName(language) << ": " << log.lines().front();

    // Same keys in every file, and each file in its own script.
    std::set<std::string> fileKeys;
    const std::string raw = *assets.ReadText("Language/" + std::string(LanguageName(language)) + ".json");
    // The parser is called directly here, so the three bytes of the byte-order mark are skipped by
    // hand. The view stays valid because `raw` lives as long as the loop body.
    const JsonDictionaryResult table = JsonDictionary::ToDictinary(std::string_view(raw).substr(3));
    for (const auto& [key, value] : table.dictionary) {
      fileKeys.insert(key);
      // Chinese is written in Han characters, Japanese may use them, no other language does.
      const bool chinese = language == L::ChineseSimplified || language == L::ChineseHK || language == L::ChineseTW;
      // The comparison works both ways: each value in a Chinese file needs at least one Han
      // character, and a single one in a file of another language is an untranslated text.
      if (language != L::Japanese) {
        EXPECT_EQ(HasHanCharacter(value), chinese) << LanguageName(language) << ": " << key;
      }
    }
    if (firstKeys) {
      EXPECT_EQ(fileKeys, *firstKeys) << LanguageName(language);
    }
    // Reassigned on each pass, so a file is compared with the one before it; equal neighbours make
    // all the key sets equal.
    firstKeys = fileKeys;
  }
}
