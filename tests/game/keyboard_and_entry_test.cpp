// Without the mouse: Tab and Shift+Tab over the bars' and a panel's buttons and switches with
// Enter pressing the focused one, the text field for a deal number (typed, pasted, refused),
// the first deal of a start-up waiting for a winnable deal, and the "no win from here" notice on
// a position the solver proves lost, with its rewind through the normal undo.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/game.h"
#include "flow/game_controller.h"
#include "flow/keyboard_play.h"
#include "flow/solver_play.h"
#include "game_scene_fixture.h"
#include "play/solver_script.h"
#include "play/solver_watch.h"
#include "text/language_manager.h"
#include "solver/solver.h"
#include "ui/ui_manager.h"

namespace {

// Frames until the table is at rest, closing the promotion a new deal may show first.
bool AtRestPastAds(GameSceneFixture& f) {
  return FramesUntil(f, [&] {
    if (f.State()["ads"]["interstitial"].get<bool>()) f.host->Key("back");
    return f.scene->game().CanPlay();
  });
}

void Key(GameSceneFixture& f, const std::string& name) {
  ASSERT_TRUE(f.host->Key(name)) << name;
  f.h.Frames(1);
}

std::string Focused(GameSceneFixture& f) {
  const eng::Node* n = f.scene->keyboard()->FocusedWidget();
  return n ? n->name() : std::string();
}

// Tabs (or Shift+Tabs) until the focus is on `name`; false when a whole round never reaches it.
bool TabTo(GameSceneFixture& f, const std::string& name, const std::string& key = "tab") {
  for (int i = 0; i < 60; ++i) {
    f.host->Key(key);
    if (Focused(f) == name) return true;
  }
  return false;
}

// The whole round of widgets Tab goes over from a fresh focus, in order.
std::vector<std::string> TabRound(GameSceneFixture& f) {
  std::vector<std::string> round;
  for (int i = 0; i < 80; ++i) {
    f.host->Key("tab");
    const std::string name = Focused(f);
    if (!round.empty() && name == round.front()) break;
    round.push_back(name);
  }
  return round;
}

std::string BadNumberMessage() { return LanguageManager::Instance()->GetString("牌局编号是 0 到 4294967295 之间的整数"); }

TEST(KeyboardPanelsTest, TabAndShiftTabGoOverTheButtonsAndSwitchesAndEnterPressesTheFocusedOne) {
  GameSceneFixture f;
  f.StartPlaying();
  // From the table, the settings button of the bottom bar, then its panel.
  ASSERT_TRUE(TabTo(f, "setting"));
  Key(f, "enter");
  f.h.Frames(30);
  ASSERT_EQ(f.UI().GetTop(), UIPanelType::settings);

  const std::vector<std::string> round = TabRound(f);
  ASSERT_GE(round.size(), 4u);
  for (const char* widget : {"winnableOnly", "noWinNotice", "statistics", "CloseButton"})
    EXPECT_NE(std::find(round.begin(), round.end(), widget), round.end()) << widget;
  // The focus is on round[0] again; Shift+Tab walks the round backwards.
  Key(f, "shift+tab");
  EXPECT_EQ(Focused(f), round.back());
  Key(f, "shift+tab");
  EXPECT_EQ(Focused(f), round[round.size() - 2]);

  // Enter on a switch turns it, twice back; the last ones lie below the fold of the scrolling
  // rows until the focus scrolls them into view.
  const struct {
    const char* name;
    bool (DataManager::*setting)() const;
  } switches[] = {{"sound", &DataManager::SettingSoundControl},
                  {"winnableOnly", &DataManager::SettingWinnableOnly},
                  {"noWinNotice", &DataManager::SettingNoWinNotice}};
  for (const auto& sw : switches) {
    SCOPED_TRACE(sw.name);
    ASSERT_TRUE(TabTo(f, sw.name));
    const bool before = (f.Data().*sw.setting)();
    Key(f, "enter");
    f.h.Frames(10);
    EXPECT_NE((f.Data().*sw.setting)(), before);
    Key(f, "enter");
    f.h.Frames(10);
    EXPECT_EQ((f.Data().*sw.setting)(), before);
  }

  // A button opens the panel it names; Escape closes each in turn.
  ASSERT_TRUE(TabTo(f, "statistics"));
  Key(f, "enter");
  f.h.Frames(30);
  EXPECT_EQ(f.UI().GetTop(), UIPanelType::statistics);
  Key(f, "back");
  f.h.Frames(30);
  EXPECT_EQ(f.UI().GetTop(), UIPanelType::settings);
  ASSERT_TRUE(TabTo(f, "CloseButton", "shift+tab"));
  Key(f, "enter");
  f.h.Frames(30);
  EXPECT_EQ(f.UI().TopPanel(), nullptr);
}

TEST(KeyboardPanelsTest, EveryPanelOfTheBarsOpensByTabAndEnterAndClosesByEscape) {
  // A bar's button, its panel, and a button in that panel (or in the coin strip beside it) with
  // the panel it opens in turn.
  const struct {
    const char* button;
    UIPanelType panel;
    const char* inner;
    UIPanelType innerPanel;
  } cases[] = {{"setting", UIPanelType::settings, "statistics", UIPanelType::statistics},
               {"theme", UIPanelType::theme, "add", UIPanelType::confirm},
               {"newgame", UIPanelType::newgame, nullptr, {}},
               {"MagicButton", UIPanelType::usemagic, nullptr, {}}};
  GameSceneFixture f(1920, 1080);
  f.StartPlaying();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(TabTo(f, c.button));
    Key(f, "enter");
    f.h.Frames(30);
    ASSERT_EQ(f.UI().GetTop(), c.panel);
    if (c.inner) {
      ASSERT_TRUE(TabTo(f, c.inner));
      Key(f, "enter");
      f.h.Frames(30);
      EXPECT_EQ(f.UI().GetTop(), c.innerPanel);
      Key(f, "back");
      f.h.Frames(30);
      EXPECT_EQ(f.UI().GetTop(), c.panel);
    } else {
      Key(f, "tab");
      EXPECT_NE(Focused(f), "");
    }
    Key(f, "back");
    f.h.Frames(30);
    EXPECT_EQ(f.UI().TopPanel(), nullptr);
  }
}

struct FieldCase {
  const char* what;
  const char* typed;   // through text input, or
  const char* pasted;  // through Ctrl+V
  const char* shown;   // the digits the field keeps
  bool deals;          // Enter deals the number shown
};

TEST(DealNumberFieldTest, ANumberTypedOrPastedIsDealtAndKeptAndAnythingElseIsRefusedWithNothingDealt) {
  const FieldCase cases[] = {
      {"typed", "12345", nullptr, "12345", true},
      {"the largest", "4294967295", nullptr, "4294967295", true},
      {"pasted with its line end", nullptr, " 777\n", "777", true},
      {"letters", "abc", nullptr, "", false},
      {"letters among digits", "4x2", nullptr, "42", true},
      {"past the range", "4294967296", nullptr, "4294967296", false},
      {"pasted words", nullptr, "deal", "", false},
      {"nothing", nullptr, nullptr, "", false},
  };
  GameSceneFixture f;
  f.StartPlaying();
  Game& game = f.scene->game();
  SolverPlay* entry = f.scene->solverPlay();
  ASSERT_NE(entry, nullptr);
  // The new-game panel's "Play deal number…", by keyboard.
  ASSERT_TRUE(TabTo(f, "newgame"));
  Key(f, "enter");
  f.h.Frames(30);
  ASSERT_EQ(f.UI().GetTop(), UIPanelType::newgame);
  ASSERT_TRUE(TabTo(f, "PlayNumber"));
  Key(f, "enter");
  f.h.Frames(30);
  ASSERT_TRUE(entry->NumberEntryOpen());
  Key(f, "back");
  EXPECT_FALSE(entry->NumberEntryOpen());
  // Escape closed the field only: no quit question.
  EXPECT_EQ(f.UI().TopPanel(), nullptr);

  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(AtRestPastAds(f));
    const DealOrder dealt = game.InitialBrand();
    entry->OpenNumberEntry();
    // A digit typed before, taken back.
    ASSERT_TRUE(f.host->Text("9"));
    f.h.Frames(1);
    Key(f, "backspace");
    if (c.typed) {
      ASSERT_TRUE(f.host->Text(c.typed));
    }
    if (c.pasted) {
      ASSERT_EQ(SDL_SetClipboardText(c.pasted), 0);
      Key(f, "ctrl+v");
    }
    f.h.Frames(1);
    EXPECT_EQ(entry->TypedDigits(), c.shown);
    const bool letters = (c.typed && std::string(c.typed) != c.shown) || (c.pasted && std::string(c.shown).empty());
    if (letters) {
      EXPECT_EQ(f.State()["message"]["text"], BadNumberMessage());
    }
    Key(f, "enter");
    f.h.Frames(2);
    if (c.deals) {
      const uint32_t number = static_cast<uint32_t>(std::stoul(c.shown));
      EXPECT_FALSE(entry->NumberEntryOpen());
      ASSERT_TRUE(AtRestPastAds(f));
      EXPECT_EQ(game.DealNumber(), number);
      EXPECT_EQ(game.InitialBrand(), DealOrderForNumber(number));
    } else {
      EXPECT_TRUE(entry->NumberEntryOpen());
      EXPECT_EQ(f.State()["message"]["text"], BadNumberMessage());
      EXPECT_EQ(game.InitialBrand(), dealt);
      entry->CloseEntry();
    }
  }
  // Text with the field closed types nothing anywhere, and Enter deals nothing.
  ASSERT_TRUE(f.host->Text("55"));
  f.h.Frames(1);
  EXPECT_EQ(entry->TypedDigits(), "");
  EXPECT_EQ(game.DealNumber(), 42u);
  // The number dealt last is kept by the saved game.
  f.Restart();
  f.Start();
  EXPECT_EQ(f.State()["dealNumber"], 42);
}

TEST(WinnableStartTest, TheFirstDealOfAStartUpWaitsForAWinnableDealOnlyWithTheSwitchOn) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    GameSceneFixture f;
    f.Data().SetSettingWinnableOnly(on);
    const eng::Node* undo = f.h.app().scene().root().Find("undo");
    ASSERT_NE(undo, nullptr);
    bool chose = false;
    for (int i = 0; i < 90; ++i) {
      f.h.Frames(1);
      if (!f.scene->solverPlay()->ChoosingDeal()) continue;
      chose = true;
      // Nothing is dealt yet, so nothing can be undone, and the button says so.
      EXPECT_LT(undo->GetComponent<eng::CanvasGroup>()->alpha(), 1.0f);
    }
    ASSERT_TRUE(FramesUntil(f, [&] { return f.scene->game().Playing() && !f.scene->solverPlay()->ChoosingDeal(); }));
    EXPECT_EQ(chose, on);
    // A first launch still opens the tutorial over the deal.
    EXPECT_EQ(f.UI().GetTop(), UIPanelType::noviceguide);
    ASSERT_TRUE(f.scene->game().DealNumber().has_value());
    if (on) {
      EXPECT_EQ(SolveAnswer(f.scene->game().Table())["verdict"], "winnable");
    }
  }
}

// A two-suit deal the solver proves winnable that the first stock deals turn into a position it
// proves lost (found by running the solver over deal numbers; the test checks both verdicts).
constexpr int kLostDifficulty = 1;
constexpr const char* kLostNumber = "2";
constexpr int kLostDeals = 3;

TEST(SolverNoticeTest, ALostPositionShowsTheNoticeAndItsRewindUndoesBackToAPositionProvedWinnable) {
  GameSceneFixture f;
  f.StartPlaying();
  ASSERT_FALSE(f.host->DealNumber(kLostDifficulty, kLostNumber).has_value());
  Game& game = f.scene->game();
  SolverWatch* watch = f.scene->solverWatch();
  ASSERT_NE(watch, nullptr);
  eng::Node* notice = f.h.app().scene().root().Find("Notice");
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(FramesUntil(f, [&] { return game.CanPlay() && watch->verdict().has_value(); }));
  ASSERT_EQ(watch->verdict(), solver::Verdict::Winnable);
  EXPECT_FALSE(notice->ActiveInHierarchy());

  for (int i = 0; i < kLostDeals; ++i) {
    const uint64_t before = game.Revision();
    GameController::Instance()->SendStandby();
    ASSERT_TRUE(FramesUntil(f, [&] { return game.Revision() != before && game.CanPlay(); }));
    // The watch asks about the new position in its next frame; the verdict before is stale.
    f.h.Frames(2);
    ASSERT_TRUE(FramesUntil(f, [&] { return watch->verdict().has_value(); }));
  }
  ASSERT_EQ(watch->verdict(), solver::Verdict::Lost);
  ASSERT_EQ(SolveAnswer(game.Table())["verdict"], "lost");
  f.h.Frames(1);
  EXPECT_TRUE(notice->ActiveInHierarchy());
  // The notice is quiet: play goes on under it.
  EXPECT_TRUE(game.CanPlay());
  EXPECT_EQ(f.UI().TopPanel(), nullptr);

  const size_t target = watch->LastWinnable().value_or(SIZE_MAX);
  ASSERT_LT(target, game.Actions().size());
  const size_t undone = game.Actions().size() - target;
  const int undos = game.undoCount();
  ASSERT_TRUE(f.Press("RewindButton"));
  ASSERT_TRUE(FramesUntil(f, [&] { return !watch->Rewinding() && game.CanPlay(); }));
  EXPECT_EQ(game.Actions().size(), target);
  EXPECT_EQ(game.undoCount(), undos + static_cast<int>(undone));
  EXPECT_EQ(SolveAnswer(game.Table())["verdict"], "winnable");
  ASSERT_TRUE(FramesUntil(f, [&] { return watch->verdict().has_value(); }));
  EXPECT_FALSE(notice->ActiveInHierarchy());
}

}  // namespace
