// The game's panels in the real scene: built from the shipped templates, pressed through the
// pointer path, their switches stored and restored, the back key, messages, the tutorial, the
// statistics reset, the floating button and the preview.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/pref_store.h"
#include "engine/template.h"
#include "engine/log.h"
#include "engine/task.h"
#include "engine/text.h"
#include "engine/toggle.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "fake_services.h"
#include "game_scene_fixture.h"
#include "layout/adaptive_controller.h"
#include "res/resouces_manager.h"
#include "text/language_manager.h"
#include "text/language_setup.h"
#include "ui/game_panels.h"
#include "ui/ui_bottom_panel.h"
#include "ui/ui_confirm_panel.h"
#include "ui/ui_floating_window.h"
#include "ui/ui_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_novice_guide.h"
#include "ui/ui_settings_panel.h"
#include "ui/ui_show_res_panel.h"
#include "ui/ui_statistic_panel.h"
#include "ui/ui_switch.h"

namespace {

using T = UIPanelType;
using nlohmann::json;

std::vector<int> Stack(const json& state) { return state["panelStack"].get<std::vector<int>>(); }
int Id(T t) { return static_cast<int>(t); }

class Panels : public ::testing::Test {
 protected:
  GameSceneFixture s;
};

// The first launch opens the tutorial over the dealt table; its six pages (five of rules, then
// the desktop keys) turn with the arrows, the ends switch their arrow off, and every opening
// starts again at page 0.
TEST_F(Panels, TheTutorialOpensAtTheFirstLaunchAndTurnsItsPages) {
  s.Start();
  EXPECT_EQ(Stack(s.State()), std::vector<int>{Id(T::noviceguide)});
  auto* guide = dynamic_cast<UINoviceGuide*>(s.UI().PanelIfCreated(T::noviceguide));
  ASSERT_NE(guide, nullptr);
  ASSERT_EQ(guide->Length(), 6);
  EXPECT_FALSE(s.Press("leftButton")) << "the first page has nowhere to go back to";
  for (int page = 1; page < 6; ++page) {
    ASSERT_TRUE(s.Press("rightButton"));
    EXPECT_EQ(s.State()["tutorialPage"], page);
  }
  EXPECT_TRUE(guide->IsLastIndex());
  EXPECT_FALSE(s.Press("rightButton"));
  // Each page shows its own picture and its own text: the last one the keys.
  const auto* image = s.UI().PanelIfCreated(T::noviceguide)->node().Find("ContentImage")->GetComponent<eng::Image>();
  const auto* text = s.UI().PanelIfCreated(T::noviceguide)->node().Find("ContentText")->GetComponent<eng::Text>();
  ASSERT_NE(image->sprite(), nullptr);
  EXPECT_EQ(image->sprite()->name, "guide5");
  EXPECT_NE(text->text().find("Ctrl+Y"), std::string::npos) << text->text();
  ASSERT_TRUE(s.Press("leftButton"));
  ASSERT_TRUE(s.Press("leftButton"));
  EXPECT_EQ(s.State()["tutorialPage"], 3);
  ASSERT_NE(image->sprite(), nullptr);
  EXPECT_EQ(image->sprite()->name, "guide3");
  EXPECT_NE(text->text().find("King"), std::string::npos) << text->text();

  ASSERT_TRUE(s.PressAndSettle("CloseButton"));
  EXPECT_TRUE(Stack(s.State()).empty());
  EXPECT_TRUE(s.scene->game().CanPlay()) << "play starts when the tutorial closes";
  // The settings panel's rule button opens the same pages, from the first.
  ASSERT_TRUE(s.PressAndSettle("setting"));
  ASSERT_TRUE(s.PressAndSettle("rule"));
  EXPECT_EQ(Stack(s.State()), (std::vector<int>{Id(T::settings), Id(T::noviceguide)}));
  EXPECT_EQ(s.State()["tutorialPage"], 0);
  EXPECT_FALSE(s.Press("leftButton"));
  ASSERT_TRUE(s.PressAndSettle("CloseButton"));
  EXPECT_EQ(Stack(s.State()), std::vector<int>{Id(T::settings)}) << "closing the rules re-opens the settings";
}

// Each switch stores its preference at once and shows it again after a restart.
TEST_F(Panels, EverySwitchStoresItsPreferenceAndShowsItAfterARestart) {
  struct Case {
    const char* name;
    std::function<bool(DataManager&)> stored;
    bool before;
  };
  const std::vector<Case> cases = {
      {"sound", [](DataManager& d) { return d.SettingSoundControl(); }, true},
      {"lockOrientation", [](DataManager& d) { return d.SettingLockOrientation(); }, false},
      {"tapMove", [](DataManager& d) { return d.SettingTapMove(); }, true},
      {"winAni", [](DataManager& d) { return d.SettingWinAnimation(); }, true},
      {"autoHint", [](DataManager& d) { return d.SettingAutoHint(); }, true},
      {"leftHand", [](DataManager& d) { return d.SettingLeftHandMode(); }, false},
  };
  s.StartPlaying();
  ASSERT_TRUE(s.PressAndSettle("setting"));
  for (const Case& c : cases) {
    EXPECT_EQ(c.stored(s.Data()), c.before) << c.name;
    ASSERT_TRUE(s.Press(c.name)) << c.name;
    EXPECT_EQ(c.stored(s.Data()), !c.before) << c.name;
  }
  EXPECT_EQ(s.audio.master_volume(), 0) << "sound off silences at once";
  const json settings = s.State()["settings"];
  EXPECT_EQ(settings["sound"], false);
  EXPECT_EQ(settings["leftHand"], true);

  s.Restart();
  s.Start();
  EXPECT_EQ(s.audio.master_volume(), 0) << "the sound setting survives the restart";
  ASSERT_TRUE(s.PressAndSettle("setting"));
  auto* panel = dynamic_cast<UISettingsPanel*>(s.UI().PanelIfCreated(T::settings));
  ASSERT_NE(panel, nullptr);
  for (const Case& c : cases) {
    eng::Toggle* toggle = panel->Switch(c.name);
    ASSERT_NE(toggle, nullptr) << c.name;
    EXPECT_EQ(toggle->is_on(), !c.before) << c.name;
    const auto* picture = toggle->node().GetComponent<eng::Image>();
    ASSERT_NE(picture->sprite(), nullptr) << c.name;
    EXPECT_EQ(picture->sprite()->name, !c.before ? "switch_on" : "switch_off") << c.name;
  }
}

// With four suits stored the panel shows that choice and says nothing while it sets itself up;
// a player's change stores the new difficulty, says once that it waits for the next game, and
// the game on the table keeps its own.
TEST_F(Panels, TheDifficultyIsSetSilentlyAndAChangeWaitsForTheNextGame) {
  s.Data().SetSettingDifficulty(2);
  s.StartPlaying();
  const int onTable = s.Data().GameDifficult();
  ASSERT_TRUE(s.PressAndSettle("setting"));
  auto* panel = dynamic_cast<UISettingsPanel*>(s.UI().PanelIfCreated(T::settings));
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->Switch("right")->is_on());
  EXPECT_FALSE(panel->Switch("left")->is_on());
  EXPECT_EQ(s.State()["message"]["text"], "") << "no message while the panel sets its switches";

  ASSERT_TRUE(s.Press("left"));
  EXPECT_EQ(s.Data().SettingDifficulty(), 0);
  EXPECT_FALSE(panel->Switch("right")->is_on());
  EXPECT_EQ(s.State()["message"]["text"], "The new difficulty applies from your next new game");
  EXPECT_EQ(s.State()["message"]["alpha"], 1);
  EXPECT_EQ(s.Data().GameDifficult(), onTable);

  ASSERT_TRUE(s.PressAndSettle("CloseButton"));
  ASSERT_TRUE(s.PressAndSettle("newgame"));
  ASSERT_TRUE(s.PressAndSettle("RandomGame"));
  EXPECT_TRUE(Stack(s.State()).empty()) << "a choice closes every panel";
  EXPECT_EQ(s.Data().GameDifficult(), 0);
}

// Left-hand mode switches the layout to its left-handed twin and mirrors the bottom bar.
TEST_F(Panels, LeftHandModeMirrorsTheLayoutAndTheBar) {
  s.StartPlaying();
  ASSERT_EQ(s.State()["layout"], 0);
  ASSERT_TRUE(s.PressAndSettle("setting"));
  ASSERT_TRUE(s.Press("leftHand"));
  EXPECT_EQ(s.State()["layout"], 1);
  ASSERT_TRUE(s.PressAndSettle("CloseButton"));
  const auto x = [&](const char* name) {
    const auto at = s.host->ButtonCenter(name);
    return at ? at->first : -1.0f;
  };
  EXPECT_GT(x("setting"), x("theme"));
  EXPECT_GT(x("theme"), x("newgame"));
  EXPECT_GT(x("hint"), x("undo"));
}

// The rotation of a desktop is the window's shape: the landscape window shows the landscape
// content of the settings, and with the lock on a window turned tall keeps the landscape layout.
TEST_F(Panels, TheOrientationLockKeepsTheLayoutWhenTheWindowTurns) {
  s.StartPlaying();
  s.host->Resize(960, 540);
  s.h.Frames(2);
  ASSERT_EQ(s.State()["layout"], 2);
  ASSERT_TRUE(s.PressAndSettle("setting"));
  auto* panel = dynamic_cast<UISettingsPanel*>(s.UI().PanelIfCreated(T::settings));
  EXPECT_TRUE(panel->rectLan()->active_self());
  EXPECT_FALSE(panel->rectPor()->active_self());
  ASSERT_TRUE(s.Press("lockOrientation"));
  EXPECT_EQ(s.Data().SettingOrientation(), 3) << "locking stores the orientation shown";
  s.host->Resize(540, 960);
  s.h.Frames(2);
  EXPECT_EQ(s.State()["layout"], 2);
  ASSERT_TRUE(s.Press("lockOrientation"));
  s.h.Frames(2);
  EXPECT_EQ(s.State()["layout"], 0);
  EXPECT_TRUE(panel->rectPor()->active_self());
}

// The statistics of all three difficulties, reset only through the confirmation's yes.
TEST_F(Panels, StatisticsShowEveryDifficultyAndResetThroughTheConfirmation) {
  s.StartPlaying();
  auto& records = s.Data().statistics();
  records[0].AddWin(125.6f, 120, false, 900);
  records[1].SetGameWon(3);
  records[1].SetGameLost(4);
  records[2].SetHightestScore(4321);
  ASSERT_TRUE(s.PressAndSettle("setting"));
  ASSERT_TRUE(s.PressAndSettle("statistics"));
  auto* panel = dynamic_cast<UIStatisticPanel*>(s.UI().PanelIfCreated(T::statistics));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Figure("won", 0)->text(), "1(100.00%)");
  EXPECT_EQ(panel->Figure("wst", 0)->text(), "2:05");
  EXPECT_EQ(panel->Figure("won", 1)->text(), "3(42.86%)");
  EXPECT_EQ(panel->Figure("hs", 2)->text(), "4321");

  ASSERT_TRUE(s.Press("reset"));
  EXPECT_EQ(Stack(s.State()), (std::vector<int>{Id(T::settings), Id(T::statistics), Id(T::confirm)}));
  auto* confirm = dynamic_cast<UIConfirmPanel*>(s.UI().PanelIfCreated(T::confirm));
  EXPECT_EQ(confirm->message(), "Reset all statistics? This cannot be undone.");
  ASSERT_TRUE(s.Press("cancel"));
  EXPECT_EQ(records[1].GameWon(), 3) << "cancel keeps the figures";
  ASSERT_TRUE(s.Press("reset"));
  ASSERT_TRUE(s.Press("yes"));
  EXPECT_EQ(Stack(s.State()), (std::vector<int>{Id(T::settings), Id(T::statistics)}));
  for (int d = 0; d < 3; ++d) {
    EXPECT_EQ(records[d].GameWon(), 0);
    EXPECT_EQ(records[d].HightestScore(), 0);
    EXPECT_EQ(panel->Figure("won", d)->text(), "0(0.00%)");
    EXPECT_EQ(panel->Figure("wat", d)->text(), "0:00");
    EXPECT_EQ(panel->Figure("hs", d)->text(), "0");
  }
}

// The back key, step by step: the quit question on the bare table, nothing on a tutorial page
// but the last during the first deal, and otherwise the top panel closes.
TEST_F(Panels, TheBackKeyWalksItsSteps) {
  s.Start();
  s.host->Key("back");
  s.h.Frames(1);
  EXPECT_EQ(Stack(s.State()), std::vector<int>{Id(T::noviceguide)}) << "the first tutorial holds the back key";
  for (int i = 0; i < 5; ++i) s.Press("rightButton");
  s.host->Key("back");
  s.h.Frames(30);
  EXPECT_TRUE(Stack(s.State()).empty()) << "on its last page the back key closes it";

  ASSERT_TRUE(s.PressAndSettle("setting"));
  ASSERT_TRUE(s.PressAndSettle("statistics"));
  s.host->Key("back");
  s.h.Frames(30);
  EXPECT_EQ(Stack(s.State()), std::vector<int>{Id(T::settings)});
  s.host->Key("back");
  s.h.Frames(30);
  EXPECT_TRUE(Stack(s.State()).empty());

  s.host->Key("back");
  s.h.Frames(2);
  ASSERT_EQ(Stack(s.State()), std::vector<int>{Id(T::confirm)});
  EXPECT_EQ(dynamic_cast<UIConfirmPanel*>(s.UI().PanelIfCreated(T::confirm))->message(), "Do you want to leave the game?");
  // The open question follows a language change.
  ASSERT_TRUE(LanguageManager::Instance()->LoadLanguaeInfo(MySystemLanguage::ChineseSimplified));
  EXPECT_EQ(dynamic_cast<UIConfirmPanel*>(s.UI().PanelIfCreated(T::confirm))->message(), "确定要退出游戏吗？");
  ASSERT_TRUE(LanguageManager::Instance()->LoadLanguaeInfo(MySystemLanguage::English));
  ASSERT_TRUE(s.Press("BlackMask"));
  EXPECT_TRUE(Stack(s.State()).empty()) << "a tap beside the question cancels it";
  EXPECT_FALSE(s.h.app().quit_requested());
  s.host->Key("back");
  s.h.Frames(2);
  ASSERT_TRUE(s.Press("yes"));
  EXPECT_TRUE(Stack(s.State()).empty()) << "yes closes the question before it leaves";
  EXPECT_TRUE(s.h.app().quit_requested());
}

// A tap on the dimmed table closes the top panel; during the first deal it does nothing.
TEST_F(Panels, ATapOnTheBackdropClosesTheTopPanelButNotTheFirstTutorial) {
  s.Start();
  ASSERT_TRUE(s.Press("BlackMask"));
  EXPECT_EQ(Stack(s.State()), std::vector<int>{Id(T::noviceguide)});
  ASSERT_TRUE(s.PressAndSettle("CloseButton"));
  ASSERT_TRUE(s.PressAndSettle("newgame"));
  ASSERT_TRUE(s.PressAndSettle("BlackMask"));
  EXPECT_TRUE(Stack(s.State()).empty());
}

// The no-move panel: a new game closes every panel first; closing it points at undo.
TEST_F(Panels, TheNoMovePanelOffersANewGameOrPointsAtUndo) {
  s.StartPlaying();
  s.UI().Open(T::hintnewgame);
  s.h.Frames(30);
  if (const char* shots = std::getenv("MARROWFIN_SHOTS")) {
    EXPECT_TRUE(s.h.app().Screenshot(std::filesystem::path(shots) / "no_move.png"));
  }
  ASSERT_TRUE(s.PressAndSettle("CloseButton"));
  auto* bar = s.scene->ui().LayerPanel()->parent()->Find("UIBottomPanel")->GetComponent<UIBottomPanel>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->tweenerUndo()->playing());
  s.UI().Open(T::settings);
  s.UI().Open(T::hintnewgame);
  s.h.Frames(30);
  const auto before = s.State()["cards"];
  ASSERT_TRUE(s.PressAndSettle("RePlayGame"));
  EXPECT_TRUE(Stack(s.State()).empty());
}

// The preview of a new picture closes itself after three seconds.
TEST_F(Panels, ThePreviewClosesItselfAfterThreeSeconds) {
  s.StartPlaying();
  auto* preview = s.UI().GetPanel<UIShowResPanel>(T::showres);
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(ResoucesManager::Instance(), nullptr);
  preview->SetRes(ResoucesManager::Instance()->GetCardBack(3));
  s.UI().Open(T::showres);
  s.h.Seconds(1);
  if (const char* shots = std::getenv("MARROWFIN_SHOTS")) {
    EXPECT_TRUE(s.h.app().Screenshot(std::filesystem::path(shots) / "preview.png"));
  }
  s.h.Seconds(1.9f);
  EXPECT_EQ(Stack(s.State()), std::vector<int>{Id(T::showres)});
  s.h.Seconds(0.2f);
  EXPECT_TRUE(Stack(s.State()).empty());
}

// Every shipped template builds in all four layouts, in English and in Chinese, with every
// button its code routes on and every picture it names, and every text fits its box.
TEST(ShippedPanels, EveryTemplateBuildsInEveryLayoutAndLanguageWithItsButtonsPicturesAndTexts) {
  const std::vector<T> panels = {T::settings, T::statistics, T::newgame, T::hintnewgame, T::confirm,
                                 T::noviceguide, T::showres, T::mask};
  struct Case {
    int w, h;
    bool leftHand;
    const char* language;
  };
  const std::vector<Case> cases = {{540, 960, false, "en"}, {540, 960, true, "zh_CN"}, {960, 540, false, "zh_CN"},
                                   {1920, 1080, true, "en"}, {1000, 1000, false, "en"}};
  for (const Case& c : cases) {
    GameSceneFixture s(c.w, c.h, c.language);
    s.Data().SetSettingLeftHandMode(c.leftHand);
    eng::LogCapture log;
    s.Start();
    const int layout = s.State()["layout"];
    const std::string where = std::string(c.language) + " in layout " + std::to_string(layout);
    EXPECT_EQ(layout, (c.w > c.h ? 2 : 0) + (c.leftHand ? 1 : 0));
    s.UI().ShowMessage("The new difficulty applies from your next new game");
    for (T t : panels) {
      UIPanelBase* panel = s.UI().GetPanel<UIPanelBase>(t);
      ASSERT_NE(panel, nullptr) << UIPanelTypeName(t) << " " << where;
      // Shown, so that the texts of the orientation's own content are laid out and drawn.
      panel->node().SetActive(true);
    }
    s.h.Frames(2);
    for (const std::string& line : log.lines()) {
      EXPECT_EQ(line.find("unknown sprite"), std::string::npos) << line;
      EXPECT_EQ(line.find("has no"), std::string::npos) << line;
      EXPECT_EQ(line.find("malformed"), std::string::npos) << line;
      EXPECT_EQ(line.find("is not id:"), std::string::npos) << line;
      EXPECT_EQ(line.find("not find key"), std::string::npos) << line;
    }
    s.UI().LayerPanel()->parent()->ForEach([&](eng::Node& n) {
      if (n.name() == "Body") {
        // A panel designed for a tall phone still lies wholly on a squarer screen.
        const eng::Rect r = n.LocalRect();
        const eng::Affine m = n.LocalToWorld();
        for (eng::Vec2 corner : {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y + r.h})}) {
          EXPECT_LE(std::fabs(corner.x), c.w / 2.0f + 1) << where << ": " << n.parent()->name();
          EXPECT_LE(std::fabs(corner.y), c.h / 2.0f + 1) << where << ": " << n.parent()->name();
        }
      }
      auto* text = n.GetComponent<eng::Text>();
      if (!text || text->text().empty() || !n.ActiveInHierarchy()) return;
      const eng::Vec2 drawn = text->PreferredSize();
      EXPECT_LE(drawn.y, n.size().y + 1) << where << ": " << n.name() << " \"" << text->text() << "\"";
      if (!text->wrap()) {
        EXPECT_LE(drawn.x, n.size().x + 1) << where << ": " << n.name() << " \"" << text->text() << "\"";
      }
    });
  }
}

// The privacy policy opens its address from the links file (a headless run logs it).
TEST_F(Panels, ThePrivacyPolicyOpensItsAddress) {
  s.StartPlaying();
  ASSERT_TRUE(s.PressAndSettle("setting"));
  eng::LogCapture log;
  ASSERT_TRUE(s.Press("privacyPolicy"));
  EXPECT_TRUE(log.Contains("not opening https://marrowfin.example.org/privacy"));
}

// Two messages a second apart: the second shows at full strength for 1.5 s from its own start
// and fades over its last half second.
TEST(MessageStrip, ASecondMessageRestartsTheTimeOfTheStrip) {
  testing_support::Harness h;
  eng::Node* node = h.app().scene().root().AddChild("Message");
  node->AddChild("Text")->AddComponent<eng::Text>();
  UIMessage* strip = UIMessage::Attach(*node, h.app().tasks());
  strip->Show("first", 2);
  h.Seconds(1);
  strip->Show("second", 2);
  EXPECT_EQ(strip->text(), "second");
  h.Seconds(1.45f);
  EXPECT_FLOAT_EQ(strip->alpha(), 1);
  h.Seconds(0.3f);
  EXPECT_GT(strip->alpha(), 0.3f);
  EXPECT_LT(strip->alpha(), 0.7f);
  h.Seconds(0.3f);
  EXPECT_EQ(strip->alpha(), 0);
  EXPECT_EQ(h.app().tasks().size(), 0u) << "the fade ends with the message";
}

// The floating button shows at the fifth, eighth, twelfth and sixteenth launch only, and never
// again once pressed.
TEST(FloatingWindow, ShowsAtItsFourLaunchCountsUntilPressed) {
  GameSceneFixture s;
  const std::vector<PromotedApp> apps = {{"a", "https://a.example.org"}, {"b", "https://b.example.org"}};
  PanelHooks hooks;
  for (int count = 1; count <= 20; ++count) {
    s.Data().SetLaunchCount(count);
    const bool expected = count == 5 || count == 8 || count == 12 || count == 16;
    EXPECT_EQ(UIFloatingWindow::CanShow(s.Data(), hooks, apps), expected) << count;
  }
  hooks.isInstallApp = [](const std::string&) { return true; };
  s.Data().SetLaunchCount(5);
  EXPECT_FALSE(UIFloatingWindow::CanShow(s.Data(), hooks, apps)) << "both apps installed";
  s.Data().SetIsFLClick(true);
  hooks.isInstallApp = nullptr;
  EXPECT_FALSE(UIFloatingWindow::CanShow(s.Data(), hooks, apps));
}

// At its launch count the button fades in; pressed, it opens the store page and goes for good.
TEST(FloatingWindow, APressOpensTheStorePageAndHidesIt) {
  GameSceneFixture s;
  s.Data().SetLaunchCount(4);  // counted up to 5 by this launch
  s.Restart();
  eng::LogCapture log;
  s.StartPlaying();
  ASSERT_TRUE(s.Press("Button")) << "the floating button is there and takes presses";
  EXPECT_TRUE(s.Data().IsFLClick());
  EXPECT_TRUE(log.Contains("not opening https://")) << "a headless run only logs the address";
  EXPECT_FALSE(s.Press("Button"));
}

// A damaged panel template: one that is not JSON, or lacks a button its code routes on, is
// logged with its name and builds no panel; the game goes on and nothing stored changes.
TEST(DamagedPanelTemplates, AreLoggedAndOpenNothing) {
  struct Source : PanelSource {
    std::map<T, std::string> texts;
    std::shared_ptr<const eng::Template> PanelPfb(T t) override {
      auto it = texts.find(t);
      return it == texts.end() ? nullptr : eng::Template::Parse(it->second, std::string(UIPanelTypeName(t)) + ".json");
    }
    std::shared_ptr<const eng::Template> MessagePanel() override { return nullptr; }
  };
  testing_support::Harness h;
  auto store = eng::PrefStore::Open(h.temp() / "prefs.db");
  DataManager data(*store);
  data.SetSettingDifficulty(1);
  Source source;
  source.texts[T::mask] = R"({"name":"BlackMask","anchorMin":[0,0],"anchorMax":[1,1],"image":{},"button":{}})";
  // The settings without their "rule" button; the statistics cut short.
  source.texts[T::settings] = R"({"name":"settings","data":{"buttonClick":true,"forChild":true},"children":[
      {"name":"left","toggle":{}},{"name":"middle","toggle":{}},{"name":"right","toggle":{}},{"name":"sound","toggle":{}},
      {"name":"lockOrientation","toggle":{}},{"name":"tapMove","toggle":{}},{"name":"winAni","toggle":{}},
      {"name":"autoHint","toggle":{}},{"name":"leftHand","toggle":{}},{"name":"statistics","button":{}},
      {"name":"privacyPolicy","button":{}},{"name":"CloseButton","button":{}}]})";
  source.texts[T::statistics] = R"({"name":"statistics","children":[)";
  UIManagerServices services;
  services.panels = &source;
  UIManager ui(h.app().scene().root(), h.app().tweens(), h.app().tasks(), services);
  fakes::ManualLayout layout;
  GamePanelsServices panelServices;
  panelServices.data = &data;
  panelServices.layout = &layout;
  panelServices.tweens = &h.app().tweens();
  GamePanels panels(ui, panelServices);
  const struct {
    T type;
    const char* logged;
  } cases[] = {
      {T::settings, "settings.json of panel \"settings\" (0) has no button or switch \"rule\""},
      {T::statistics, "statistics.json"},
      {T::newgame, "no template for panel \"newgame\" (1)"},
  };
  for (const auto& c : cases) {
    eng::LogCapture log;
    ui.Open(c.type);
    EXPECT_TRUE(log.Contains(c.logged)) << UIPanelTypeName(c.type);
    EXPECT_TRUE(log.Contains("not opened")) << UIPanelTypeName(c.type);
    EXPECT_FALSE(ui.WhetherWindowDisplay()) << UIPanelTypeName(c.type);
  }
  h.Frames(2);
  EXPECT_EQ(data.SettingDifficulty(), 1);
  EXPECT_TRUE(data.SettingSoundControl());
}

}  // namespace
