// The win panel, the coin strip, the reward panel, the wand shop and the celebrations in the real
// scene: the video button's counter over a run of wins, a payout made once and stored at once,
// purchases and refusals, and the table put back whole after every celebration, skipped, run out
// or cut short by a new screen size.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/card.h"
#include "engine/image.h"
#include "engine/scroll_view.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "fx/win_animtion_manage.h"
#include "game_scene_fixture.h"
#include "platform/reward_video.h"
#include "ui/ui_coin_count.h"
#include "ui/ui_get_coin_panel.h"
#include "ui/ui_manager.h"
#include "ui/ui_win_panel.h"

namespace {

using T = UIPanelType;

// A video service whose readiness and outcome the test sets.
class FakeVideo final : public RewardVideo {
 public:
  bool loaded = true;
  bool watchToEnd = true;
  int shown = 0;
  bool IsRewardLoaded() const override { return loaded; }
  void ShowRewardVideo(std::function<void()> finish, std::function<void()> dismiss) override {
    ++shown;
    if (watchToEnd && finish) finish();
    if (dismiss) dismiss();
  }
};

class WinPanels : public ::testing::Test {
 protected:
  WinPanels() {
    s.rewardVideo = &video;
    s.Restart();
    s.StartPlaying();
  }
  UIWinPanel* Win() { return s.UI().GetPanel<UIWinPanel>(T::win); }
  UICoinCount* Strip() { return s.UI().GetPanel<UICoinCount>(T::coincount); }
  void ShowWin() {
    s.UI().CloseAll();
    s.UI().Open(T::win);
    s.h.Frames(30);
  }

  FakeVideo video;
  GameSceneFixture s;
};

TEST(WinPanelTime, IsMinutesAndTwoDigitSeconds) {
  const std::pair<float, const char*> cases[] = {{59, "0:59"},  {600, "10:00"}, {125, "2:05"},
                                                 {3725, "62:05"}, {0.99f, "0:00"}, {-3, "0:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(UIWinPanel::TimeText(seconds), text) << seconds;
  EXPECT_EQ(UIWinPanel::Award(0), 10);
  EXPECT_EQ(UIWinPanel::Award(1), 20);
  EXPECT_EQ(UIWinPanel::Award(2), 40);
}

// The button comes on the fourth win at the earliest, two wins after a watched video, three and
// then four (and four again) after declined ones, and at the first later win with a video ready.
TEST_F(WinPanels, TheVideoButtonFollowsItsCounterOverARunOfWins) {
  struct Win {
    bool loaded;
    bool offered;
    const char* action;  // "continue", "watch" (to the end), "skip" (closed early)
  };
  const Win wins[] = {
      {true, false, "continue"}, {true, false, "continue"}, {true, false, "continue"}, {true, true, "watch"},
      {true, false, "continue"}, {true, true, "continue"},  {true, false, "continue"}, {true, false, "continue"},
      {true, true, "continue"},  {true, false, "continue"}, {true, false, "continue"}, {true, false, "continue"},
      {false, false, "continue"}, {true, true, "skip"},     {true, false, "continue"}, {true, true, "continue"},
  };
  s.Data().SetGameDifficult(2);
  int expectedCoins = 0, n = 0;
  for (const Win& w : wins) {
    ++n;
    video.loaded = w.loaded;
    ShowWin();
    ASSERT_EQ(s.UI().GetTop(), T::win) << "win " << n;
    EXPECT_EQ(s.State()["winPanel"]["video"], w.offered) << "win " << n;
    const std::string action = w.action;
    video.watchToEnd = action == "watch";
    ASSERT_TRUE(s.Press(action == "continue" ? "continue" : "video")) << "win " << n;
    expectedCoins += action == "watch" ? 400 : 40;
    s.h.Frames(180);
    EXPECT_EQ(s.Data().CoinCount(), expectedCoins) << "win " << n;
    EXPECT_EQ(s.UI().GetTop(), T::newgame) << "the new-game panel follows, win " << n;
  }
  EXPECT_EQ(video.shown, 2);
}

// Continue (and the keys standing for it) pays the award once; the coins are stored the moment
// they are granted and the strip's number rises as they land.
TEST_F(WinPanels, ContinuePaysOnceAndStoresTheAwardAtOnce) {
  s.Data().SetGameDifficult(1);
  s.Data().SetCoinCount(7);
  ShowWin();
  ASSERT_TRUE(s.State()["winPanel"].is_object());
  EXPECT_EQ(s.State()["winPanel"]["award"], 20);
  EXPECT_EQ(Strip()->text(), "7");
  ASSERT_TRUE(s.host->Key("enter"));
  EXPECT_EQ(s.Data().CoinCount(), 27) << "stored as granted: a quit now loses nothing";
  EXPECT_EQ(Strip()->text(), "7") << "shown when the coin lands";
  s.host->Key("space");
  s.host->Key("back");
  s.h.Frames(3);
  EXPECT_FALSE(s.Press("continue")) << "continue is no longer pressable during the payout";
  s.h.Frames(120);
  EXPECT_EQ(s.Data().CoinCount(), 27) << "paid once";
  EXPECT_EQ(Strip()->text(), "27");
  EXPECT_EQ(s.UI().GetTop(), T::newgame);
  EXPECT_TRUE(s.State()["winPanel"].is_null());
  EXPECT_EQ(Strip()->references(), 0) << "the strip slid out with the panel";
}

// The world rectangle of a node's own rectangle: its lower-left and upper-right corners.
std::pair<eng::Vec2, eng::Vec2> WorldRect(const eng::Node& n) {
  const eng::Rect r = n.LocalRect();
  const eng::Affine m = n.LocalToWorld();
  return {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y + r.h})};
}

// The turning rays behind the trophy are larger than the panel and reach above it: in both
// orientations they are cut to the panel's face, never drawn over the bars.
TEST_F(WinPanels, TheLightRaysAreCutToThePanelInBothOrientations) {
  for (const auto& [w, h] : {std::pair{540, 960}, std::pair{960, 540}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    s.host->Resize(w, h);
    s.h.Frames(30);
    ShowWin();
    eng::Node* rays = Win()->node().Find("PointLight");
    eng::Node* body = Win()->node().Find("Body");
    ASSERT_TRUE(rays && body);
    const eng::Node* mask = rays->parent();
    while (mask && !mask->GetComponent<eng::RectMask>()) mask = mask->parent();
    ASSERT_NE(mask, nullptr) << "nothing clips the rays";
    // The cut lies inside the panel and takes nearly all of it.
    const auto [lo, hi] = WorldRect(*mask);
    const auto [bodyLo, bodyHi] = WorldRect(*body);
    EXPECT_GE(lo.x, bodyLo.x);
    EXPECT_GE(lo.y, bodyLo.y);
    EXPECT_LE(hi.x, bodyHi.x);
    EXPECT_LE(hi.y, bodyHi.y);
    EXPECT_GT(hi.y - lo.y, 0.95f * (bodyHi.y - bodyLo.y));
    EXPECT_GT(hi.x - lo.x, 0.9f * (bodyHi.x - bodyLo.x));
    EXPECT_GT(WorldRect(*rays).second.y, bodyHi.y) << "the rays reach above the panel, so the cut matters";
  }
}

TEST_F(WinPanels, TheRecordShowsOnlyAboveTheBestAndTheTipsOnlyTheFirstTime) {
  const int score = s.scene->game().Scores();
  for (const auto& [best, shown] : {std::pair{score, false}, std::pair{score - 1, true}}) {
    Win()->hightScore = best;
    ShowWin();
    EXPECT_EQ(s.State()["winPanel"]["newRecord"], shown) << best;
  }
  // The first showing ever (above) had the tips after a second; a press hid them.
  s.UI().CloseAll();
  s.data->store->SetInt("IS_FIRST_OPEN_WINPANEL", 1);
  ShowWin();
  s.h.Frames(50);
  EXPECT_TRUE(Win()->tipsShown());
  s.host->PointerDown(10, 500);
  s.host->PointerUp(10, 500);
  s.h.Frames(2);
  EXPECT_FALSE(Win()->tipsShown());
  ShowWin();
  s.h.Frames(70);
  EXPECT_FALSE(Win()->tipsShown()) << "only the first showing";
}

TEST_F(WinPanels, TheRewardPanelFliesItsCoinsOneByOneAndCloses) {
  s.Data().SetCoinCount(0);
  auto* reward = s.UI().GetPanel<UIGetCoinPanel>(T::getcoin);
  ASSERT_NE(reward, nullptr);
  reward->Count = 60;
  s.UI().Open(T::getcoin);
  s.h.Frames(30);
  ASSERT_TRUE(s.Press("GetButton"));
  EXPECT_EQ(s.Data().CoinCount(), 60);
  s.h.Frames(36);  // 0.6 s: the first coins (0.1 s apart, 0.5 s each) have landed
  const int shown = std::stoi(Strip()->text());
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 60);
  EXPECT_EQ(shown % 6, 0) << "six coins a flight";
  s.h.Frames(54);  // 1.5 s
  EXPECT_EQ(Strip()->text(), "60");
  EXPECT_EQ(s.UI().GetTop(), T::getcoin) << "closes 0.2 s after the last coin";
  s.h.Frames(18);
  EXPECT_NE(s.UI().GetTop(), T::getcoin);
}

// --- the shop ---

struct Purchase {
  const char* stored;  // the stored coin count, as text
  const char* button;
  bool yes;
  int coinsAfter;
  int wandsAdded;
  bool refused;
};

TEST_F(WinPanels, TheShopSellsWandsForCoinsAndRefusesWhatCannotBePaid) {
  const Purchase cases[] = {
      {"500", "buy6", true, 1, 6, false}, {"99", "buy1", true, 0, 1, false},  {"1000", "buy12", true, 101, 12, false},
      {"98", "buy1", true, 98, 0, true},  {"-5", "buy1", true, 0, 0, true},   {"many", "buy1", true, 0, 0, true},
      {"900", "buy12", false, 900, 0, false},
  };
  for (const Purchase& p : cases) {
    s.UI().CloseAll();
    // The last case's message has gone.
    for (int i = 0; i < 300 && s.State()["message"]["alpha"].get<double>() > 0; ++i) s.h.Frames(1);
    eng::PrefStore& store = *s.data->store;
    const std::string stored = p.stored;
    if (stored.find_first_not_of("-0123456789") == std::string::npos) {
      store.SetInt("COIN_COUNT", std::stoi(stored));
    } else {
      store.SetString("COIN_COUNT", stored);
    }
    const int wands = s.Data().MagicCount();
    s.UI().Open(T::magicshop);
    s.h.Frames(30);
    ASSERT_TRUE(s.Press(p.button)) << p.button;
    s.h.Frames(20);
    ASSERT_EQ(s.UI().GetTop(), T::confirm) << p.button;
    ASSERT_TRUE(s.Press(p.yes ? "yes" : "cancel"));
    s.h.Frames(10);
    EXPECT_EQ(s.Data().CoinCount(), p.coinsAfter) << p.stored << " " << p.button;
    const int added = s.Data().MagicCount() - wands;
    if (p.wandsAdded > 0) {
      // The purchase closes every panel and uses one of the new wands at once, when it can.
      EXPECT_TRUE(added == p.wandsAdded || added == p.wandsAdded - 1) << p.stored << " " << p.button << ": " << added;
      EXPECT_NE(s.UI().GetTop(), T::magicshop);
    } else {
      EXPECT_EQ(added, 0) << p.stored << " " << p.button;
      EXPECT_EQ(s.UI().GetTop(), T::magicshop) << "nothing bought: the shop stays";
    }
    const std::string message = s.State()["message"]["text"];
    const bool shown = s.State()["message"]["alpha"].get<double>() > 0;
    EXPECT_EQ(shown && message == "Not enough coins", p.refused) << p.stored << " " << p.button << ": " << message;
  }
}

// --- the celebrations ---

struct Pose {
  const eng::Node* parent;
  int sibling;
  eng::Vec3 pos, scale, euler;
  bool active;
  float alpha;
  bool operator==(const Pose&) const = default;
};

std::vector<Pose> Poses(Game& g) {
  std::vector<Pose> poses;
  for (Card& c : g.AllCards()) {
    const eng::Node* n = c.node();
    poses.push_back({n->parent(), n->SiblingIndex(), n->local_position(), n->local_scale(), n->local_euler(),
                     n->active_self(), c.image()->color().a});
  }
  if (eng::Node* front = g.GameFront()) poses.push_back({nullptr, 0, {}, front->local_scale(), front->local_euler(), true, 1});
  return poses;
}

// The first difference, readably; empty when the two are the same.
std::string Diff(const std::vector<Pose>& a, const std::vector<Pose>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] == b[i]) continue;
    const auto v = [](eng::Vec3 p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; };
    return (i < 48 ? "card " + std::to_string(i) : std::string("front layer")) + ": at " + v(a[i].pos) + " vs " +
           v(b[i].pos) + ", sibling " + std::to_string(a[i].sibling) + " vs " + std::to_string(b[i].sibling) +
           ", scale " + v(a[i].scale) + " vs " + v(b[i].scale) + ", turn " + std::to_string(a[i].euler.z) + " vs " +
           std::to_string(b[i].euler.z) + ", shown " + std::to_string(a[i].active) + " vs " +
           std::to_string(b[i].active) + ", alpha " + std::to_string(a[i].alpha) + " vs " + std::to_string(b[i].alpha) +
           (a[i].parent != b[i].parent ? ", another parent" : "");
  }
  return a.size() == b.size() ? "" : "sizes differ";
}

enum class End { RunOut, Resize };

TEST_F(WinPanels, EveryCelebrationPutsTheTableBackWholeWhenSkipped) {
  Game& g = s.scene->game();
  const std::vector<Pose> before = Poses(g);
  WinAnimtionManage* director = WinAnimtionManage::Instance();
  ASSERT_NE(director, nullptr);
  for (int index = 0; index < WinAnimtionManage::kEntryCount; ++index) {
    int ended = 0;
    ASSERT_TRUE(director->PlayEntry(index, [&ended] { ++ended; })) << index;
    s.h.Frames(40);
    EXPECT_EQ(s.State()["celebration"], index);
    EXPECT_NE(Diff(Poses(g), before), "") << "entry " << index << " moves something";
    // On the empty table below the columns: a press on a card would also move it.
    s.host->PointerDown(270, 800);
    s.host->PointerUp(270, 800);
    s.h.Frames(2);
    EXPECT_EQ(s.State()["celebration"], -1) << "a press skips entry " << index;
    EXPECT_EQ(Diff(Poses(g), before), "") << "entry " << index;
    EXPECT_EQ(ended, 0) << "the end comes 0.2 s later";
    s.h.Frames(14);
    EXPECT_EQ(ended, 1) << "entry " << index;
  }
}

// The scene goes (a quit) while a celebration plays: the celebration ends with it, before the
// table it puts back is gone, and the next start shows the same table.
TEST_F(WinPanels, AQuitDuringACelebrationEndsItBeforeTheTableGoes) {
  const nlohmann::json cards = s.State()["cards"];
  ASSERT_TRUE(WinAnimtionManage::Instance()->PlayEntry(17, {}));
  s.h.Frames(40);
  ASSERT_EQ(s.State()["celebration"], 17);
  s.Restart();
  s.Start();
  EXPECT_EQ(s.State()["celebration"], -1);
  EXPECT_EQ(s.State()["cards"], cards);
}

TEST_F(WinPanels, CelebrationsPlayedOutOrCutShortByAResizeLeaveTheTableWhole) {
  Game& g = s.scene->game();
  WinAnimtionManage* director = WinAnimtionManage::Instance();
  const std::vector<Pose> portrait = Poses(g);
  s.host->Resize(960, 540);
  s.h.Frames(30);
  const std::vector<Pose> landscape = Poses(g);
  s.host->Resize(540, 960);
  s.h.Frames(30);
  ASSERT_EQ(Diff(Poses(g), portrait), "");
  const struct {
    int index;
    End end;
  } cases[] = {{0, End::RunOut}, {6, End::RunOut}, {8, End::RunOut}, {10, End::RunOut}, {16, End::RunOut},
               {22, End::RunOut}, {23, End::RunOut}, {2, End::Resize}, {7, End::Resize}, {12, End::Resize},
               {17, End::Resize}, {19, End::Resize}, {20, End::Resize}, {21, End::Resize}};
  for (const auto& c : cases) {
    bool ended = false;
    ASSERT_TRUE(director->PlayEntry(c.index, [&ended] { ended = true; }));
    if (c.end == End::RunOut) {
      for (int i = 0; i < 600 && !ended; ++i) s.h.Frames(1);
      EXPECT_TRUE(ended) << c.index;
      EXPECT_EQ(Diff(Poses(g), portrait), "") << "entry " << c.index << " played out";
    } else {
      s.h.Frames(50);
      s.host->Resize(960, 540);
      s.h.Frames(30);
      EXPECT_TRUE(ended) << c.index;
      EXPECT_EQ(Diff(Poses(g), landscape), "") << "entry " << c.index << " cut short lies as the new layout lays it";
      s.host->Resize(540, 960);
      s.h.Frames(30);
    }
  }
}

}  // namespace
