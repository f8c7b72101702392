/*
 * Follows a translation from the manager's table into labels on a headless screen. Components
 * bound to a key fill the label beside them, either at their start if a table is there or later,
 * when a load is announced, and some also trim the text or fit the height. Frames must run for a
 * new component to start, while a load or a new key shows within the call itself. The remaining
 * tests check the line-start and line-fixing helpers, which work in byte offsets, against fixed
 * cases and the engine's own layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/text.h"
#include "language_fixture.h"
#include "support/harness.h"
#include "text/language_hight_for_text.h"
#include "text/language_manager.h"
#include "text/language_remove_text.h"
#include "text/language_text.h"
#include "text/text_fit.h"
#include "text/text_lines.h"

using L = MySystemLanguage;
using eng::Vec2;
using language_testing::FakeLanguageFiles;

namespace {

constexpr const char* kLong = "Every card you move brings the columns closer to a complete run of one suit";

// A headless app, a manager over two in-memory languages, and labels under the scene's root.
class LanguageTextTest : public ::testing::Test {
 protected:
  // Each entry serves a test: 分数 has two leading spaces and a closing colon to trim, and 长 is a
  // long sentence in English but one character in Chinese, so a change of language also changes
  // the number of lines.
  LanguageTextTest() {
    files.Put(L::English, {{"你好", "Hello"}, {"分数", "  Score:"}, {"长", kLong}});
    files.Put(L::ChineseSimplified, {{"你好", "你好"}, {"分数", "  分数："}, {"长", "长"}});
  }
  // The scene owns the label, and the returned pointer is valid only until its node is destroyed.
  // The font size is fixed because the widths in the tests are chosen for it.
  eng::Text* Label(Vec2 size, const std::string& language = "en") {
    eng::Node* n = h.app().scene().root().AddChild("label");
    n->set_size_delta(size);
    eng::Text* t = n->AddComponent<eng::Text>();
    t->set_font_size(24);
    t->set_language(language);
    return t;
  }

  // Declared first and so destroyed last: the labels and their bindings outlive the manager at the
  // end of each test.
  testing_support::Harness h;
  FakeLanguageFiles files;
  LanguageManager manager{language_testing::TwoLanguages(), files.Reader()};
};

}  // namespace

TEST_F(LanguageTextTest, BindingsFollowTheTableAndItsFont) {
  eng::Text* early = Label({300, 40});
  early->node().AddComponent<LanguageText>("你好");
  h.Frames(1);
  EXPECT_EQ(early->text(), "");  // no table yet
  // No frame runs between the load and the checks, so the text and its language must change inside
  // the call. With no argument the load takes the default, English.
  manager.LoadLanguae();
  EXPECT_EQ(early->text(), "Hello");
  EXPECT_EQ(early->language(), "en");

  eng::Text* late = Label({300, 40});
  late->node().AddComponent<LanguageText>("你好");
  h.Frames(1);
  EXPECT_EQ(late->text(), "Hello");  // shown at its start, the table being there

  ASSERT_TRUE(manager.UpdateLoadLanguae(L::ChineseSimplified));
  for (eng::Text* t : {early, late}) {
    EXPECT_EQ(t->text(), "你好");
    EXPECT_EQ(t->language(), "zh-cn");
  }
}

TEST_F(LanguageTextTest, AGoneBindingIsNoLongerCalled) {
  eng::Text* kept = Label({300, 40});
  kept->node().AddComponent<LanguageText>("你好");
  eng::Text* doomed = Label({300, 40});
  doomed->node().AddComponent<LanguageText>("你好");
  manager.LoadLanguae();
  h.Frames(1);
  doomed->node().Destroy();
  // Lets a frame pass so the binding is gone before the change is announced. The kept label shows
  // that the announcement still reaches the others.
  h.Frames(1);
  ASSERT_TRUE(manager.UpdateLoadLanguae(L::ChineseSimplified));
  EXPECT_EQ(kept->text(), "你好");
}

TEST_F(LanguageTextTest, SetKeyShowsTheNewKeyAtOnce) {
  eng::Text* t = Label({300, 40});
  auto* binding = t->node().AddComponent<LanguageText>("你好");
  manager.LoadLanguae();
  h.Frames(1);
  binding->SetKey("长");
  EXPECT_EQ(t->text(), kLong);
}

// Leading spaces go first, then removeLast characters from the end, counted as characters and not
// bytes: "：" takes three bytes but counts as one. A count past the end leaves an empty text, and a
// negative one removes nothing.
TEST(LanguageRemoveText, TrimsLeadingSpacesThenTheLastCharacters) {
  struct Case {
    const char* text;
    int removeLast;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"  Score:", 1, "Score"},
      {"  分数：", 1, "分数"},
      {"Time", 0, "Time"},
      {" \tTab", 0, "\tTab"},  // only U+0020 is trimmed
      {"Moves:  ", 2, "Moves:"},
      {"   ", 1, ""},
      {"ab", 5, ""},
      {"金币", -1, "金币"},
      {"", 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageRemoveText::Trimmed(c.text, c.removeLast), c.expected) << c.text;
}

TEST_F(LanguageTextTest, RemoveTextShowsTheTrimmedTranslation) {
  eng::Text* t = Label({300, 40});
  t->node().AddComponent<LanguageRemoveText>("分数", 1);
  manager.LoadLanguae();
  h.Frames(1);
  EXPECT_EQ(t->text(), "Score");
  manager.UpdateLoadLanguae(L::ChineseSimplified);
  EXPECT_EQ(t->text(), "分数");
}

TEST_F(LanguageTextTest, HightForTextKeepsTheWidthAndTakesThePreferredHeight) {
  eng::Text* t = Label({260, 10});
  t->node().AddComponent<LanguageHightForText>("长");
  manager.LoadLanguae();
  h.Frames(1);
  // Guards the premise: unless the English text wraps, the later comparison of heights would prove
  // nothing.
  ASSERT_GE(t->LineCount(), 2);
  EXPECT_EQ(t->node().size().x, 260);
  EXPECT_EQ(t->node().size().y, t->PreferredSize().y);
  const float tall = t->node().size().y;
  manager.UpdateLoadLanguae(L::ChineseSimplified);
  EXPECT_EQ(t->LineCount(), 1);
  EXPECT_LT(t->node().size().y, tall);
  EXPECT_EQ(t->node().size().y, t->PreferredSize().y);
}

TEST(TextFitPass, FixesOnlyTheFirstLineThatStartsWithAMark) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<size_t> starts;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"comma starts line 2", "abc，de", {0, 3}, "ab\nc，de"},
      {"letter starts line 2", "abcde", {0, 3}, std::nullopt},
      {"ASCII full stop", "abc.de", {0, 3}, "ab\nc.de"},
      {"Han character moves with the mark", "中文字，好", {0, 9}, "中文\n字，好"},
      {"only the first of two", "abc，de。fg", {0, 3, 8}, "ab\nc，de。fg"},
      {"a mark on the first line is fine", "，abc", {0}, std::nullopt},
      {"after a line feed nothing helps", "ab\n，cd", {0, 3}, std::nullopt},
      {"a one-character line above is skipped", "a，bcd。e", {0, 1, 7}, "a，bc\nd。e"},
      {"opening quote is listed too", "abc“de”", {0, 3}, "ab\nc“de”"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextFit::FixFirstMarkLine(c.text, c.starts), c.expected) << c.label;
}

// The line starts the fix works from must be the ones the engine draws.
TEST_F(LanguageTextTest, LineStartsMatchTheEnginesLayout) {
  const std::vector<std::pair<std::string, std::string>> texts = {
      {kLong, "en"},
      {"这是一个很长的句子，我们需要检查它的换行是否正确。然后再写一句话。", "zh-cn"},
      {"First line\nsecond line that is rather long\n\nfourth", "en"},
  };
  for (const auto& [s, language] : texts) {
    for (float width : {90.0f, 151.0f, 233.0f, 420.0f}) {
      eng::Text* t = Label({width, 40}, language);
      t->set_text(s);
      const std::vector<size_t> starts = TextLineStarts(*t);
      ASSERT_EQ(static_cast<int>(starts.size()), t->LineCount()) << s << " @" << width;
      for (size_t i = 0; i < starts.size(); ++i) {
        // A line runs to the start of the next one, and the last runs to the end of the text.
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : s.size();
        std::string line = s.substr(starts[i], end - starts[i]);
        // The line feed belongs to the line it ends and is dropped, so that the probe measures
        // only the characters drawn. Blank lines leave nothing to probe.
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (line.empty()) continue;
        // Equal counts could still hide a misplaced start. Laid out alone at the same width, a
        // line that took in too much would wrap.
        eng::Text* probe = Label({width, 40}, language);
        probe->set_text(line);
        EXPECT_EQ(probe->LineCount(), 1) << "\"" << line << "\" @" << width;
      }
    }
  }
}

// The line breaker keeps a closing mark with the character before it at every width, so a real
// layout gives TextFit nothing to mend: the text stays as it was given.
TEST_F(LanguageTextTest, NoWidthPutsTheCommaAtALineStartAndTextFitLeavesTheText) {
  const std::string sentence = "这是一个很长的句子，我们需要检查它的换行是否正确";
  // A byte offset, comparable with the line starts: nine characters of three bytes come before the
  // comma, so it is 27.
  const size_t comma = sentence.find("，");
  int wrapped = 0;
  for (float w = 60; w < 400; w += 1) {
    eng::Text* t = Label({w, 40}, "zh-cn");
    t->node().AddComponent<TextFit>();
    t->set_text(sentence);
    h.Frames(1);
    const std::vector<size_t> starts = TextLineStarts(*t);
    // Adds 1 for each width that wraps. The loop tries 340 widths, and the check after it makes
    // sure that enough of them really broke the sentence.
    wrapped += starts.size() > 1;
    EXPECT_EQ(std::find(starts.begin(), starts.end(), comma), starts.end()) << "width " << w;
    EXPECT_EQ(t->text(), sentence) << "width " << w;
    t->node().Destroy();
  }
  EXPECT_GT(wrapped, 100) << "most widths wrap the sentence";

  // A text whose lines start with letters is left alone, even when its width changes.
  eng::Text* plain = Label({120, 40}, "en");
  plain->node().AddComponent<TextFit>();
  plain->set_text(kLong);
  h.Frames(1);
  // A new width moves the line breaks, giving TextFit a second layout to look at.
  plain->node().set_size_delta({157, 40});
  h.Frames(1);
  EXPECT_EQ(plain->text(), kLong);
}

// With one character per line, moving a character down cannot help, and the text stays.
TEST_F(LanguageTextTest, TextFitLeavesLinesItCannotHelp) {
  eng::Text* t = Label({30, 40}, "zh-cn");
  t->node().AddComponent<TextFit>();
  t->set_text("字，字，字");
  h.Frames(2);
  ASSERT_EQ(t->LineCount(), 5);
  EXPECT_EQ(t->text(), "字，字，字");
}
