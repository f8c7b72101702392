// Every shipped language drawn in the game at 540 x 960: the bars and every panel open, each text
// in its own widget. A language fails on a key its file lacks against the default language, a
// character the chosen font cannot draw, or a text that does not fit its box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/font_library.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/utf8.h"
#include "game_scene_fixture.h"
#include "text/language_manager.h"
#include "text/language_setup.h"
#include "text/language_text.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel_base.h"
#include "ui/ui_panel_type.h"
#include "ui/ui_settings_panel.h"

namespace {

using T = UIPanelType;

// Characters that draw no glyph of their own: spaces, line feeds and the invisible format marks.
bool DrawsNoGlyph(char32_t c) {
  return c < 0x20 || c == 0x20 || c == 0xA0 || (c >= 0x200B && c <= 0x200F) || c == 0x2060 || c == 0xFEFF ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The characters of `text` that `font` has no glyph for.
std::string MissingGlyphs(TTF_Font* font, const std::string& text) {
  std::string missing;
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t c = eng::NextCodePoint(text, i);
    if (!DrawsNoGlyph(c) && !TTF_GlyphIsProvided32(font, c)) missing += text.substr(start, i - start) + " ";
  }
  return missing;
}

class LanguageRender : public ::testing::TestWithParam<MySystemLanguage> {};

TEST_P(LanguageRender, EveryTextIsTranslatedDrawableAndFitsItsBox) {
  const MySystemLanguage language = GetParam();
  const std::string name(LanguageName(language));
  GameSceneFixture s(540, 960, "en");
  s.Start();
  eng::LogCapture log;
  LanguageManager* manager = LanguageManager::Instance();
  ASSERT_NE(manager, nullptr);
  if (language != manager->LoadedLanguage()) {
    ASSERT_TRUE(manager->UpdateLoadLanguae(language)) << name;
  }
  ASSERT_EQ(manager->LoadedLanguage(), language);
  s.UI().ShowMessage(manager->GetString(UISettingsPanel::tipKey));
  for (T t : {T::settings, T::statistics, T::newgame, T::hintnewgame, T::confirm, T::noviceguide, T::showres, T::mask}) {
    UIPanelBase* panel = s.UI().GetPanel<UIPanelBase>(t);
    ASSERT_NE(panel, nullptr) << UIPanelTypeName(t);
    panel->node().SetActive(true);
  }
  s.h.Frames(2);

  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find("not find key"), std::string::npos) << name << ": " << line;
  }
  eng::FontLibrary* fonts = eng::FontLibrary::Current();
  ASSERT_NE(fonts, nullptr);
  int bound = 0;
  s.h.app().scene().root().ForEach([&](eng::Node& n) {
    auto* text = n.GetComponent<eng::Text>();
    if (!text || text->text().empty() || !n.ActiveInHierarchy()) return;
    const std::string where = name + ": " + n.name() + " \"" + text->text() + "\"";
    if (n.GetComponent<LanguageText>()) ++bound;
    TTF_Font* font = fonts->Get(text->language(), std::max(text->drawn_font_size(), 1), text->bold());
    ASSERT_NE(font, nullptr) << where;
    EXPECT_EQ(MissingGlyphs(font, text->text()), "") << where << " in " << fonts->FileFor(text->language(), text->bold());
    const eng::Vec2 drawn = text->PreferredSize();
    EXPECT_LE(drawn.y, n.size().y + 1) << where;
    if (!text->wrap()) {
      EXPECT_LE(drawn.x, n.size().x + 1) << where;
    }
  });
  EXPECT_GT(bound, 40) << "the panels' own texts were drawn";
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageRender, ::testing::ValuesIn(ShippedLanguageSetup().languagelist),
                         [](const ::testing::TestParamInfo<MySystemLanguage>& info) {
                           return std::string(LanguageName(info.param));
                         });

}  // namespace
