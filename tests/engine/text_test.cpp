#include <gtest/gtest.h>

#include "support/pixels.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/font_library.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/picture_limits.h"
#include "engine/text.h"
#include "engine/text_layout.h"
#include "engine/utf8.h"
#include "support/harness.h"

using eng::Color;
using eng::FontLibrary;
using eng::Text;
using eng::Vec2;
using testing_support::TempDir;

namespace {

constexpr const char* kLongSentence = "The quick brown fox jumps over the lazy dog again and again";

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};

Rgba PixelAt(SDL_Surface* s, int x, int y) {
  const SDL_Color c = testing_support::PixelAt(s, x, y);
  return {c.r, c.g, c.b, c.a};
}

std::vector<Rgba> PixelsOf(SDL_Surface* s) {
  std::vector<Rgba> out;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) out.push_back(PixelAt(s, x, y));
  SDL_UnlockSurface(s);
  return out;
}

int VisiblePixels(SDL_Surface* s) {
  int n = 0;
  for (const Rgba& p : PixelsOf(s)) n += p.a > 0;
  return n;
}

// Whether any pixel shows, stopping at the first: the pictures tested with it are large.
bool HasInk(SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (PixelAt(s, x, y).a > 0) return true;
  return false;
}

// The most opaque pixel: the glyphs' own colour.
Rgba Ink(SDL_Surface* s) {
  Rgba best;
  for (const Rgba& p : PixelsOf(s))
    if (p.a > best.a) best = p;
  return best;
}

bool SamePicture(SDL_Surface* a, SDL_Surface* b) {
  if (a->w != b->w || a->h != b->h) return false;
  const auto pa = PixelsOf(a), pb = PixelsOf(b);
  for (size_t i = 0; i < pa.size(); ++i)
    if (pa[i].a != pb[i].a) return false;
  return true;
}

class TextTest : public ::testing::Test {
 protected:
  Text* Label(const std::string& s, Vec2 size, const std::string& language = "en") {
    eng::Node* n = root_.AddChild("label");
    n->set_size_delta(size);
    Text* t = n->AddComponent<Text>();
    t->set_text(s);
    t->set_language(language);
    t->set_font_size(24);
    return t;
  }

  FontLibrary fonts_;
  eng::Node root_{"root"};
};

TEST_F(TextTest, LanguagesGetFacesThatCoverThem) {
  const eng::FontFace latin = fonts_.FaceFor("en", false);
  ASSERT_FALSE(latin.file.empty());
  EXPECT_NE(fonts_.FileFor("en", true), latin.file) << "the bold weight is its own file";

  struct Case {
    const char* language;
    char32_t letter;
  };
  for (const Case& c : {Case{"zh-cn", U'中'}, Case{"zh-tw", U'體'}, Case{"ja", U'あ'}, Case{"ko", U'한'}}) {
    SCOPED_TRACE(c.language);
    EXPECT_NE(fonts_.FileFor(c.language, false), latin.file);
    TTF_Font* font = fonts_.Get(c.language, 20, false);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(TTF_GlyphIsProvided32(font, c.letter));
  }
  // The simplified and traditional faces live in one collection: only the index tells them apart.
  EXPECT_NE(fonts_.FaceFor("zh-cn", false), fonts_.FaceFor("zh-tw", false));
  EXPECT_EQ(fonts_.FaceFor("zh_CN", false), fonts_.FaceFor("zh-cn", false));
}

TEST_F(TextTest, FontsAreSharedOnlyWhenTheyShapeAlike) {
  TTF_Font* english = fonts_.Get("en", 20, false);
  ASSERT_NE(english, nullptr);
  const int height20 = TTF_FontHeight(english);
  EXPECT_EQ(fonts_.Get("en", 20, false), english);
  // One face serves every size: it is set to the size asked for as it is answered.
  const size_t faces = fonts_.open_faces();
  EXPECT_EQ(fonts_.Get("en", 40, false), english);
  EXPECT_GT(TTF_FontHeight(english), height20);
  EXPECT_EQ(fonts_.Get("en", 20, false), english);
  EXPECT_EQ(TTF_FontHeight(english), height20);
  EXPECT_EQ(fonts_.open_faces(), faces);
  EXPECT_NE(fonts_.Get("en", 20, true), english);
  // Arabic may come from the same file, but it is shaped with its own script.
  EXPECT_NE(fonts_.Get("ar", 20, false), english);
}

TEST_F(TextTest, ChineseStringDrawsVisibleGlyphs) {
  Text* t = Label("你好，世界", {400, 60}, "zh-cn");
  SDL_Surface* s = t->Surface();
  ASSERT_NE(s, nullptr);
  EXPECT_GT(VisiblePixels(s), 50);
  EXPECT_EQ(t->PreferredSize(), (Vec2{static_cast<float>(s->w), static_cast<float>(s->h)}));
  EXPECT_EQ(t->LineCount(), 1);
}

TEST_F(TextTest, ArabicIsShapedWithItsScriptAndDigitsKeepTheirOrder) {
  // Joined letters take other forms than isolated ones, so shaping changes the picture.
  Text* shaped = Label("مرحبا بالعالم", {800, 60}, "ar");
  Text* unshaped = Label("مرحبا بالعالم", {800, 60}, "en");
  ASSERT_NE(shaped->Surface(), nullptr);
  ASSERT_NE(unshaped->Surface(), nullptr);
  EXPECT_FALSE(SamePicture(shaped->Surface(), unshaped->Surface()));

  // A number in an Arabic-language label is still written left to right.
  Text* arabic_digits = Label("1234", {800, 60}, "ar");
  Text* english_digits = Label("1234", {800, 60}, "en");
  Text* reversed = Label("4321", {800, 60}, "en");
  ASSERT_NE(arabic_digits->Surface(), nullptr);
  EXPECT_TRUE(SamePicture(arabic_digits->Surface(), english_digits->Surface()));
  EXPECT_FALSE(SamePicture(arabic_digits->Surface(), reversed->Surface()));
}

TEST_F(TextTest, WrapFollowsTheNodeWidth) {
  Text* t = Label(kLongSentence, {2000, 100});
  EXPECT_EQ(t->LineCount(), 1);
  const uint64_t wide = t->revision();

  t->node().set_size_delta({150, 100});
  EXPECT_NE(t->revision(), wide) << "a new width must reach the renderer";
  EXPECT_GE(t->LineCount(), 3);
  EXPECT_LE(t->PreferredSize().x, 150);

  t->set_wrap(false);
  EXPECT_EQ(t->LineCount(), 1);
  EXPECT_GT(t->PreferredSize().x, 150);

  t->set_text("first line\nsecond line");
  EXPECT_EQ(t->LineCount(), 2);
}

TEST_F(TextTest, NarrowWidthWithoutWrapKeepsThePicture) {
  Text* t = Label(kLongSentence, {2000, 100});
  t->set_wrap(false);
  SDL_Surface* before = t->Surface();
  const uint64_t revision = t->revision();
  t->node().set_size_delta({150, 100});
  EXPECT_EQ(t->revision(), revision);
  EXPECT_EQ(t->Surface(), before);
}

TEST_F(TextTest, ShortLinesAlignWithinThePicture) {
  Text* t = Label("I\nWWWWWWWWWW", {2000, 200});
  struct Case {
    eng::TextAlign align;
    float centre;  // of the short first line, as a share of the picture's width
  };
  for (const Case& c : {Case{eng::TextAlign::TopLeft, 0.0f}, Case{eng::TextAlign::Center, 0.5f},
                        Case{eng::TextAlign::BottomRight, 1.0f}}) {
    t->set_align(c.align);
    SDL_Surface* s = t->Surface();
    ASSERT_NE(s, nullptr);
    const auto pixels = PixelsOf(s);
    int left = s->w, right = -1;
    for (int y = 0; y < s->h / 2; ++y)
      for (int x = 0; x < s->w; ++x)
        if (pixels[static_cast<size_t>(y * s->w + x)].a > 0) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, left);
    EXPECT_NEAR((left + right) / 2.0f / s->w, c.centre, 0.1f);
  }
}

TEST_F(TextTest, EveryChangeBumpsTheRevisionAndRepeatsDoNot) {
  Text* t = Label("Score", {300, 60});
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"text", [&] { t->set_text("Moves"); }},
      {"size", [&] { t->set_font_size(30); }},
      {"colour", [&] { t->set_color({1, 0, 0, 1}); }},
      {"align", [&] { t->set_align(eng::TextAlign::Left); }},
      {"bold", [&] { t->set_bold(true); }},
      {"wrap", [&] { t->set_wrap(false); }},
      {"language", [&] { t->set_language("ru"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(t->Surface(), nullptr);
    const uint64_t before = t->revision();
    c.change();
    const uint64_t after = t->revision();
    EXPECT_NE(after, before);
    c.change();
    EXPECT_EQ(t->revision(), after) << "setting the same value again is no change";
  }
}

TEST_F(TextTest, ColourIsBakedIntoThePicture) {
  Text* t = Label("Colour", {300, 60});
  struct Case {
    Color color;
    Rgba ink;
  };
  for (const Case& c : {Case{{1, 0, 0, 1}, {255, 0, 0, 255}}, Case{{0, 0, 1, 1}, {0, 0, 255, 255}},
                        Case{{0, 1, 0, 0.5f}, {0, 255, 0, 128}}}) {
    t->set_color(c.color);
    SDL_Surface* s = t->Surface();
    ASSERT_NE(s, nullptr);
    const Rgba ink = Ink(s);
    EXPECT_EQ(ink.r, c.ink.r);
    EXPECT_EQ(ink.g, c.ink.g);
    EXPECT_EQ(ink.b, c.ink.b);
    EXPECT_NEAR(ink.a, c.ink.a, 1);
  }
}

TEST_F(TextTest, EmptyTextDrawsNothing) {
  Text* t = Label("", {300, 60});
  EXPECT_EQ(t->Surface(), nullptr);
  EXPECT_EQ(t->PreferredSize(), Vec2{});
  EXPECT_EQ(t->LineCount(), 0);
}

// A word of 1,400 letters on one line, or thousands of lines: pictures far beyond what the
// compositor samples. They are drawn smaller, and cut where even that is not enough.
TEST_F(TextTest, TextsBeyondThePictureLimitsAreDrawnSmallerWithinThem) {
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "a\n";
  struct Case {
    const char* what;
    std::string text;
    bool wrap;
  };
  const Case cases[] = {{"a long word", std::string(1400, 'W'), false}, {"many lines", lines, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Text* t = Label(c.text, {400, 100});
    t->set_font_size(32);
    t->set_wrap(c.wrap);
    SDL_Surface* s = t->Surface();
    ASSERT_NE(s, nullptr);
    EXPECT_LE(s->w, eng::kMaxPictureSide);
    EXPECT_LE(s->h, eng::kMaxPictureSide);
    EXPECT_LT(t->drawn_font_size(), 32);
    EXPECT_TRUE(HasInk(s));
  }
}

TEST_F(TextTest, TextLengthAndFontSizeAreBounded) {
  eng::LogCapture log;
  // The last character straddles the bound, so the cut falls before it.
  const std::string longText = std::string(Text::kMaxBytes - 1, 'a') + "\xC3\xA9 and more";
  Text* t = Label(longText, {400, 100});
  EXPECT_EQ(t->text(), std::string(Text::kMaxBytes - 1, 'a'));
  EXPECT_EQ(log.Count("bytes long; only the first"), 1u);
  t->set_text(longText);
  EXPECT_EQ(log.Count("bytes long; only the first"), 1u) << "the same text again is no change";

  t->set_font_size(1 << 30);
  EXPECT_EQ(t->font_size(), Text::kMaxFontPx);
  t->set_best_fit_min(1 << 30);
  EXPECT_EQ(t->best_fit_min(), Text::kMaxFontPx);
}

// A text that cannot be drawn (it has no width at all) is tried once, and again only when it changes.
TEST_F(TextTest, ATextThatCannotBeDrawnIsNotTriedAgainUntilItChanges) {
  Text* t = Label("\xE2\x80\x8B", {400, 100});  // a zero-width space
  EXPECT_EQ(t->Surface(), nullptr);
  SDL_ClearError();
  EXPECT_EQ(t->Surface(), nullptr);
  EXPECT_STREQ(SDL_GetError(), "") << "drawing was tried again";
  t->set_text("\xE2\x80\x8B\xE2\x80\x8B");
  EXPECT_EQ(t->Surface(), nullptr);
  EXPECT_STRNE(SDL_GetError(), "") << "a new text is tried";
}

TEST(FontLibraryTest, CurrentIsTheNewestLiveLibrary) {
  EXPECT_EQ(FontLibrary::Current(), nullptr);
  FontLibrary outer;
  EXPECT_EQ(FontLibrary::Current(), &outer);
  {
    auto inner = std::make_unique<FontLibrary>();
    auto newest = std::make_unique<FontLibrary>();
    EXPECT_EQ(FontLibrary::Current(), newest.get());
    inner.reset();
    EXPECT_EQ(FontLibrary::Current(), newest.get());
    newest.reset();
  }
  EXPECT_EQ(FontLibrary::Current(), &outer);
}

TEST(FontLibraryTest, WithoutFontsTextsAreLoggedOnceAndNotDrawn) {
  TempDir temp;
  const auto config = temp.path() / "fonts.conf";
  std::filesystem::create_directories(temp.path() / "no-fonts");
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (temp.path() / "no-fonts").string()
                        << "</dir><cachedir>" << (temp.path() / "cache").string() << "</cachedir></fontconfig>\n";
  eng::LogCapture log;
  FontLibrary fonts(config.string());
  EXPECT_EQ(fonts.FileFor("en", false), "");
  EXPECT_EQ(fonts.Get("en", 20, false), nullptr);

  eng::Node node("label");
  Text* t = node.AddComponent<Text>();
  t->set_text("Hello");
  t->set_language("de");
  EXPECT_EQ(t->Surface(), nullptr);
  EXPECT_EQ(t->Surface(), nullptr);
  EXPECT_EQ(t->PreferredSize(), Vec2{});
  EXPECT_EQ(log.Count("no font found for language 'de'"), 1u);
}

TEST(FontLibraryTest, AnUnreadableConfigurationMeansNoFonts) {
  TempDir temp;
  eng::LogCapture log;
  FontLibrary fonts((temp.path() / "missing.conf").string());
  EXPECT_EQ(fonts.Get("en", 20, false), nullptr);
  EXPECT_TRUE(log.Contains("missing.conf"));
}

TEST(FontLibraryTest, TextWithoutALibraryIsNotDrawn) {
  ASSERT_EQ(FontLibrary::Current(), nullptr);
  eng::Node node("label");
  Text* t = node.AddComponent<Text>();
  t->set_text("Hello");
  EXPECT_EQ(t->Surface(), nullptr);
  EXPECT_EQ(t->LineCount(), 0);
}

}  // namespace

namespace {

// The drawn part of every line of `text` as BreakLines answers it.
std::vector<std::string> LinesOf(TTF_Font* font, const std::string& text, int width) {
  std::vector<std::string> lines;
  for (const eng::TextLine& l : eng::BreakLines(font, text, width)) lines.push_back(text.substr(l.begin, l.end - l.begin));
  return lines;
}

int WidthOf(TTF_Font* font, const std::string& s) {
  int w = 0, h = 0;
  TTF_SizeUTF8(font, s.c_str(), &w, &h);
  return w;
}

}  // namespace

TEST_F(TextTest, LinesBreakByTheUnicodeRulesAndAreDrawnAsMeasured) {
  struct Case {
    const char* text;
    const char* language;
    int width;
    std::vector<std::string> neverStartLines;  // marks the rules keep at the end of the previous line
  };
  const Case cases[] = {
      {kLongSentence, "en", 150, {}},
      {"Voulez-vous vraiment recommencer la partie ? Oui !", "fr", 120, {"?", "!"}},
      {"你好，世界。这是一副只有四十八张牌的纸牌游戏。", "zh-cn", 100, {"，", "。"}},
      {"well-known self-contained card-game", "en", 90, {"-"}},
      {"first line\nsecond line that wraps here\n\nfourth", "en", 120, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Text* t = Label(c.text, {static_cast<float>(c.width), 400}, c.language);
    TTF_Font* font = fonts_.Get(c.language, 24, false);
    ASSERT_NE(font, nullptr);
    const std::vector<std::string> lines = LinesOf(font, c.text, c.width);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(t->LineCount(), static_cast<int>(lines.size())) << "the widget draws the lines that were measured";
    for (const std::string& line : lines) {
      SCOPED_TRACE(line);
      // Only a single character wider than the line may overflow it.
      size_t one = 0;
      if (!line.empty()) eng::NextCodePoint(line, one);
      if (one < line.size()) {
        EXPECT_LE(WidthOf(font, line), c.width);
      }
      for (const std::string& mark : c.neverStartLines) EXPECT_NE(line.rfind(mark, 0), 0u) << "a line starts with " << mark;
    }
  }
  // A word wider than the line is cut inside it rather than drawn past the edge.
  TTF_Font* font = fonts_.Get("en", 24, false);
  const std::vector<std::string> cut = LinesOf(font, "Kartenspielregelwerk", 80);
  ASSERT_GE(cut.size(), 2u);
  std::string joined;
  for (const std::string& l : cut) joined += l;
  EXPECT_EQ(joined, "Kartenspielregelwerk");
}

TEST_F(TextTest, ARightToLeftParagraphRunsFromTheRightAndStartsAtTheRightOfItsBox) {
  // The thin alef comes first in the text: drawn right to left it stands at the right end, the
  // wide joined meems at the left.
  Text* t = Label("ا مممممم", {800, 60}, "ar");
  SDL_Surface* s = t->Surface();
  ASSERT_NE(s, nullptr);
  const auto pixels = PixelsOf(s);
  // The runs of columns with ink, left to right: the space parts the two words.
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < s->w; ++x) {
    bool ink = false;
    for (int y = 0; y < s->h && !ink; ++y) ink = pixels[static_cast<size_t>(y * s->w + x)].a > 0;
    if (!ink) continue;
    if (runs.empty() || runs.back().second != x - 1) runs.push_back({x, x});
    else runs.back().second = x;
  }
  ASSERT_GE(runs.size(), 2u);
  const int leftWidth = runs.front().second - runs.front().first, rightWidth = runs.back().second - runs.back().first;
  EXPECT_GT(leftWidth, 3 * rightWidth) << "the alef must stand at the right";

  // A label anchored at the left for left-to-right texts starts at the right for this one; its
  // vertical anchor stays.
  struct Case {
    eng::TextAlign given, drawn;
  };
  for (const Case& c : {Case{eng::TextAlign::Left, eng::TextAlign::Right}, Case{eng::TextAlign::TopRight, eng::TextAlign::TopLeft},
                        Case{eng::TextAlign::Bottom, eng::TextAlign::Bottom}}) {
    t->set_align(c.given);
    EXPECT_EQ(t->drawn_align(), c.drawn);
    Text* english = Label("Score", {800, 60});
    english->set_align(c.given);
    EXPECT_EQ(english->drawn_align(), c.given);
  }
}

TEST(Utf8, MalformedSequencesReadAsReplacementCharacters) {
  const std::string kBad = "\xEF\xBF\xBD";
  struct Case {
    std::string given, valid;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"Ünïcödé 中文 😀", "Ünïcödé 中文 😀"},
      {"a\x80" "b", "a" + kBad + "b"},                       // a stray continuation byte
      {"a\xC3", "a" + kBad},                                  // cut at the end
      {"\xC3(", kBad + "("},                                  // a lead byte without its continuation
      {"\xC0\xAF", kBad + kBad},                              // an overlong slash
      {"\xE0\x80\xAF", kBad + kBad + kBad},                   // overlong in three bytes
      {"\xED\xA0\x80", kBad + kBad + kBad},                   // a surrogate
      {"\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},        // past U+10FFFF
      {"\xE4\xB8" "x", kBad + "x"},                           // a three-byte sequence cut short
      {"\xFF\xFE", kBad + kBad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(eng::ValidUtf8(c.given), c.valid);
  }
  size_t i = 0;
  EXPECT_EQ(eng::NextCodePoint("\xF0\x9F\x98\x80", i), U'😀');
  EXPECT_EQ(i, 4u);
}

TEST(Utf8, AParagraphTakesTheDirectionOfItsFirstStrongLetter) {
  struct Case {
    const char* text;
    TTF_Direction direction;
  };
  for (const Case& c : {Case{"Score", TTF_DIRECTION_LTR}, Case{"مرحبا", TTF_DIRECTION_RTL}, Case{"שלום", TTF_DIRECTION_RTL},
                        Case{"123: שלום abc", TTF_DIRECTION_RTL}, Case{"(OK) مرحبا", TTF_DIRECTION_LTR},
                        Case{"12:05", TTF_DIRECTION_LTR}, Case{"", TTF_DIRECTION_LTR}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(eng::DirectionOf(c.text), c.direction);
  }
}

// A fitted text starts its search where the last text fitted (a clock's next second); whatever
// came before, it must find the size a fresh widget finds.
TEST_F(TextTest, AFittedTextFindsTheSameSizeWhateverItShowedBefore) {
  auto fitted = [&](const std::string& s) {
    Text* t = Label(s, {160, 40});
    t->set_font_size(60);
    t->set_best_fit_min(8);
    t->set_wrap(false);
    t->Surface();
    return t;
  };
  Text* reused = fitted("00:05");
  const char* texts[] = {"00:06", "12:34:56", "1", "A much longer line than the box can hold at all", "00:07", "Moves: 1234", "WW"};
  for (const char* s : texts) {
    SCOPED_TRACE(s);
    reused->set_text(s);
    ASSERT_NE(reused->Surface(), nullptr);
    EXPECT_EQ(reused->drawn_font_size(), fitted(s)->drawn_font_size());
  }
}
