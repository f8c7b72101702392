// The ad policy over a recording ad client: the two-real-games gate, the 30-second cool-down, the
// regional rules, the return block, the banner against panels and bars, the orientation
// debounce and the rewarded videos' callbacks a frame after the client's events.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "data/data_manager.h"
#include "engine/assets.h"
#include "engine/button.h"
#include "engine/pref_store.h"
#include "engine/scene.h"
#include "flow/delay_manager.h"
#include "layout/adaptive_layout.h"
#include "platform/game_ad_manager.h"
#include "platform/system_locale.h"
#include "support/harness.h"

namespace {

using namespace std::chrono_literals;

struct SdkLog {
  // Counts requests, including those the client answers with false, so it measures what the policy
  // attempted and not what was shown.
  int interstitials = 0;
  int videos = 0;
  std::vector<bool> bannerVisibility;
  std::vector<int> orientations;
};

// Plays a client that is always online and always has a rewarded video. IsBannerLoaded answers
// false throughout, so a banner counts as loaded only when a test fires events.bannerLoaded(). The
// references lead to the fixture, which outlives each component.
class RecordingSdk final : public AdSdk {
 public:
  RecordingSdk(SdkLog& log, AdSdkEvents& events, bool& interstitialReady) : log_(log), events_(events), ready_(interstitialReady) {}
  void Initialize(AdSdkEvents events) override { events_ = std::move(events); }
  void UpdateOrientation(AdOrientation o) override { log_.orientations.push_back(static_cast<int>(o)); }
  void ShowBanner(int) override {}
  void SetBannerVisibility(bool visible) override { log_.bannerVisibility.push_back(visible); }
  void ForceBannerBottom() override {}
  bool IsBannerLoaded() const override { return false; }
  void LoadInterstitial() override {}
  bool ShowInterstitial(int) override {
    ++log_.interstitials;
    // False makes the policy fall back to its own cross-promotion.
    return ready_;
  }
  void LoadRewardVideo() override {}
  bool IsRewardVideoLoaded() const override { return true; }
  bool ShowRewardVideo() override {
    ++log_.videos;
    return true;
  }
  void CleanUp() override {}
  bool InternetReachable() const override { return true; }

 private:
  SdkLog& log_;
  AdSdkEvents& events_;
  bool& ready_;
};

class ListenerLayout final : public AdaptiveLayout {
 public:
  int CurrentLayout() const override { return layout; }
  void AddLinser(Listener callback, int) override { listeners.push_back(std::move(callback)); }
  void Change(int id) {
    layout = id;
    for (auto& l : listeners) l(id, 1);
  }
  int layout = 0;
  std::vector<Listener> listeners;
};

class AdPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }
  // A fresh store and a fresh policy (the earlier one taken down first), for each case of a table.
  void Build() {
    // The old component goes first, as it uses the store and the fixture's services. The clock,
    // locale, screen, opened and interstitialReady keep their values from the previous case, so a
    // case that depends on one sets it itself.
    if (ads) h.app().scene().root().DestroyChildNow(&ads->node());
    ads = nullptr;
    sdk = {};
    // The assignment below frees the earlier store, so DataManager must let go of it first.
    DataManager::UseStore(nullptr);
    store = eng::PrefStore::InMemory();
    DataManager::UseStore(store.get());
    eng::Node* layer = h.app().scene().root().AddChild("Ads");
    MyAdManagerServices base;
    base.data = &DataManager::Instance();
    base.layout = &layout;
    base.screenSize = [this] { return screen; };
    base.openUrl = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    GameAdManagerServices policy;
    policy.locale = &locale;
    policy.now = [this] { return now; };
    policy.loading = layer->AddChild("loading");
    policy.localADLayer = layer;
    policy.localADPfb = [this] {
      eng::Archive* archive = assets.Open("localad");
      return archive ? archive->LoadTemplate("LocalItAD") : nullptr;
    };
    policy.promotedStores = {"https://a.example/first", "https://a.example/second"};
    ads = layer->AddComponent<GameAdManager>(std::make_unique<RecordingSdk>(sdk, events, interstitialReady),
                                             std::move(base), std::move(policy));
    h.Frames(70);  // Start, and the 1 s block of a fresh component runs out
  }
  void TearDown() override {
    if (ads) h.app().scene().root().DestroyChildNow(&ads->node());
    ads = nullptr;
    DataManager::UseStore(nullptr);
  }

  void Played(int games) { DataManager::Instance().SetRealPlayCount(games); }
  // Moves only the wall clock behind the 30 s cool-down. The harness's Frames and Seconds drive
  // the frame timers, such as the 1 s block and the 3 s cover, and leave this clock where it is.
  void Later(std::chrono::seconds s) { now += s; }

  testing_support::Harness h;
  std::unique_ptr<eng::PrefStore> store = eng::PrefStore::InMemory();
  eng::Assets assets{testing_support::BuiltAssets(), nullptr};
  FixedLocale locale{LocaleCodes{"en", "US"}};
  ListenerLayout layout;
  eng::Vec2 screen{540, 960};
  // Far from the clock's epoch, so a last-attempt time still at its zero value would lie well
  // outside the cool-down.
  std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point{} + 1000h;
  SdkLog sdk;
  AdSdkEvents events;
  bool interstitialReady = true;
  std::vector<std::string> opened;
  GameAdManager* ads = nullptr;
};

// The gap must exceed 30 s: with 30 the second call is dropped and one attempt is counted, with 31
// both go through. With two games played neither call reaches the client.
TEST_F(AdPolicyTest, AttemptsNeedThreeRealGamesAndThirtySecondsBetweenThem) {
  struct Case {
    int played;
    std::chrono::seconds gap;
    int attempts;
  };
  for (const Case c : {Case{2, 60s, 0}, Case{3, 20s, 1}, Case{3, 30s, 1}, Case{3, 31s, 2}}) {
    Build();
    Played(c.played);
    ads->ShowItAD();
    Later(c.gap);
    ads->ShowItAD();
    EXPECT_EQ(sdk.interstitials, c.attempts) << c.played << " games, " << c.gap.count() << " s apart";
  }
}

TEST_F(AdPolicyTest, NoInterstitialMeansTheCrossPromotionWhichATapTurnsIntoAStorePage) {
  interstitialReady = false;
  Played(2);
  ads->ShowItAD();
  EXPECT_FALSE(ads->IsItLocalADShow()) << "two real games: no promotion either";
  Played(3);
  // The clock has not moved since the refused call above, so a call stopped by the game count does
  // not start the cool-down.
  ads->ShowItAD();
  ASSERT_TRUE(ads->IsItLocalADShow());
  EXPECT_TRUE(ads->IsShowItAD()) << "the win sequence waits for it";
  EXPECT_FALSE(ads->notLogicShown()) << "the banner hides under it";
  ads->CloseItLocalAD();
  EXPECT_FALSE(ads->IsItLocalADShow());
  EXPECT_TRUE(ads->notLogicShown());
  // A tap alternates the two promoted apps, the second first.
  for (int i = 0; i < 2; ++i) {
    Later(31s);
    ads->ShowItAD();
    ASSERT_NE(ads->localAD(), nullptr);
    auto buttons = eng::FindButtons(ads->localAD()->node());
    ASSERT_FALSE(buttons.empty());
    // The first button opens the store page and closes the promotion in one go, so the loop needs
    // no close call.
    buttons.front()->Click();
    EXPECT_FALSE(ads->IsItLocalADShow());
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://a.example/second", "https://a.example/first"}));
}

// A closed cross-promotion is put away with its full-screen pictures, however it was closed, and
// the next one is built again.
TEST_F(AdPolicyTest, TheClosedCrossPromotionIsPutAwayAndBuiltAgainForTheNext) {
  interstitialReady = false;
  Played(3);
  struct Row {
    const char* name;
    void (*close)(GameAdManager&);
  };
  const Row rows[] = {
      {"closed", [](GameAdManager& a) { a.CloseItLocalAD(); }},
      {"tapped", [](GameAdManager& a) { eng::FindButtons(a.localAD()->node()).front()->Click(); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Later(31s);
    ads->ShowItAD();
    ASSERT_TRUE(ads->IsItLocalADShow());
    // A handle reads as null once its node is gone, where a plain pointer would dangle. localAD()
    // is already null right after closing, but the node itself may last until the next frame.
    const eng::Handle<eng::Node> view(&ads->localAD()->node());
    ASSERT_FALSE(eng::FindButtons(*view.Get()).empty());
    r.close(*ads);
    EXPECT_FALSE(ads->IsItLocalADShow());
    EXPECT_EQ(ads->localAD(), nullptr);
    h.Frames(1);
    EXPECT_EQ(view.Get(), nullptr) << "the view outlived its promotion";
  }
}

TEST_F(AdPolicyTest, TheWinsAttemptStandsInForTheNextDealsAndTheWinPanelsOnlyWhenTheWinHadNone) {
  Played(3);
  // The win makes the attempt at once and sets isWinShow, so closing the panel 40 s later adds
  // none although the cool-down is over.
  ads->ShowItWinAni();
  EXPECT_EQ(sdk.interstitials, 1);
  EXPECT_TRUE(ads->isWinShow());
  Later(40s);
  ads->ShowItWinClose();
  EXPECT_EQ(sdk.interstitials, 1) << "the win already had its chance";
  // A win within 30 s of the last attempt gets past nothing; its panel may then try.
  ads->ShowItWinAni();
  // The win just before made attempt 2, 40 s after the first. The next one comes 10 s later and is
  // blocked, which clears isWinShow; the panel, 41 s after attempt 2, makes attempt 3.
  Later(10s);
  ads->ShowItWinAni();
  EXPECT_FALSE(ads->isWinShow());
  Later(31s);
  ads->ShowItWinClose();
  EXPECT_EQ(sdk.interstitials, 3);
  EXPECT_TRUE(ads->isWinShow());
}

TEST_F(AdPolicyTest, EveryTenthHintAttemptsAnInterstitialOnlyInTheRegionsOfTheRule) {
  struct Case {
    const char* language;
    const char* country;
    int played;
    int hints;
    int attempts;
  };
  // Both codes matter and their case does not: fr or de in FR qualifies, en in FR and fr in US do
  // not.
  for (const Case c : {Case{"fr", "FR", 3, 9, 0}, Case{"fr", "FR", 3, 10, 1}, Case{"FR", "fr", 3, 20, 2},
                       Case{"de", "FR", 3, 10, 1}, Case{"en", "FR", 3, 30, 0}, Case{"fr", "US", 3, 30, 0},
                       Case{"fr", "FR", 2, 30, 0}}) {
    Build();
    locale.Set(LocaleCodes{c.language, c.country});
    Played(c.played);
    for (int i = 0; i < c.hints; ++i) {
      ads->ShowItADLocalOnHint();
      // Keeps the cool-down out of the way, so the number of hints alone decides: 9 give no
      // attempt, 10 give one, 20 give two.
      Later(31s);
    }
    EXPECT_EQ(sdk.interstitials, c.attempts) << c.language << "_" << c.country << " " << c.hints << " hints";
    if (c.played < 3) {
      EXPECT_EQ(ads->hintCount(), 0) << "nothing is counted before the gate opens";
    }
  }
}

TEST_F(AdPolicyTest, TheWinPanelClosedWithoutItsVideoAttemptsOutsideMainlandChinaOnly) {
  struct Case {
    std::optional<std::string> country;
    int attempts;
  };
  // The language stays zh throughout, so the country alone decides. Upper and lower case CN are
  // alike, and a locale without a country counts as outside.
  for (const Case& c : {Case{"CN", 0}, Case{"cn", 0}, Case{"US", 1}, Case{std::nullopt, 1}}) {
    Build();
    locale.Set(LocaleCodes{"zh", c.country});
    Played(3);
    ads->ShowItADNotCN();
    EXPECT_EQ(sdk.interstitials, c.attempts) << c.country.value_or("no country");
  }
}

TEST_F(AdPolicyTest, TheLoadingCoverShowsForThreeSecondsOnlyAfterARealAbsence) {
  struct Case {
    const char* what;
    int played;
    bool gamesOwnPause;
    std::chrono::seconds sinceAttempt;
    bool cover;
  };
  for (const Case c : {Case{"back from the gallery", 3, true, 60s, false}, Case{"a real absence", 3, false, 60s, true},
                       Case{"a real absence soon after an attempt", 3, false, 20s, false},
                       Case{"two real games", 2, false, 60s, false}}) {
    Build();
    Played(3);
    ads->ShowItAD();
    // The interstitial takes the app away and brings it back: the block holds the cover back.
    ads->OnApplicationPause(true);
    ads->OnApplicationPause(false);
    EXPECT_FALSE(ads->loadingShown()) << "back from the interstitial";
    // Lets the block from the first return run out in frame time; otherwise it would hold the
    // cover back in the return under test.
    h.Seconds(1.1f);
    // Set only now, since the attempt above needed three games. Lowering the count to 2 closes the
    // gate for the return alone.
    Played(c.played);
    Later(c.sinceAttempt);
    // Marks the coming pause as the game's own, as when it opens the gallery. The return uses the
    // mark up, so the absence after that counts again.
    if (c.gamesOwnPause) ads->SetNotOutGame();
    ads->OnApplicationPause(true);
    ads->OnApplicationPause(false);
    EXPECT_EQ(ads->loadingShown(), c.cover) << c.what;
    EXPECT_FALSE(ads->notOutGame);
    h.Seconds(3.1f);
    EXPECT_FALSE(ads->loadingShown()) << c.what;
    EXPECT_EQ(sdk.interstitials, 1) << c.what << ": a return requests no interstitial";
  }
}

TEST_F(AdPolicyTest, TheBannerShowsOnlyWhenLoadedWantedAndNoPanelOrBarCoversItsEdge) {
  Played(3);
  ASSERT_TRUE(events.bannerLoaded);
  events.bannerLoaded();
  h.Frames(2);
  ASSERT_TRUE(ads->bannerLoaded(AdOrientation::Portrait));
  EXPECT_FALSE(ads->bannerVisibleAtSdk()) << "the start leaves it unwanted";
  struct Step {
    const char* what;
    std::function<void()> act;
    bool visible;
  };
  // Two conditions are kept apart: ShowBanner stores whether the banner is wanted, the NotLogic
  // pair whether a panel covers it. That is why closing the panel in step four shows nothing, the
  // bar having slid in meanwhile.
  const std::vector<Step> steps = {
      {"the bottom bar slides out", [&] { ads->ShowBanner(true); }, true},
      {"a panel opens", [&] { ads->SetBannerHideNotLogic(); }, false},
      {"the bar slides in meanwhile", [&] { ads->ShowBanner(false); }, false},
      {"the last panel closes", [&] { ads->SetBannerShowNotLogic(); }, false},
      {"the bar slides out again", [&] { ads->ShowBanner(true); }, true},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(ads->bannerVisibleAtSdk(), s.visible) << s.what;
  }
  Played(2);
  ads->ShowBanner(true);
  EXPECT_FALSE(ads->bannerVisibleAtSdk()) << "two real games: no banner";
}

TEST_F(AdPolicyTest, RotatingTwiceWithinTheDebounceReportsOneOrientationChange) {
  sdk.orientations.clear();
  screen = {960, 540};
  layout.Change(2);
  h.Frames(3);
  screen = {540, 960};
  layout.Change(0);
  h.Frames(3);
  screen = {960, 540};
  layout.Change(2);
  // Three turns came within a few frames; only the last, landscape, outlives the wait and is
  // reported as 2.
  h.Seconds(0.5f);
  EXPECT_EQ(sdk.orientations, std::vector<int>{2});
  screen = {540, 960};
  layout.Change(0);
  h.Seconds(0.5f);
  EXPECT_EQ(sdk.orientations, (std::vector<int>{2, 1}));
}

TEST_F(AdPolicyTest, RewardedVideoCallbacksRunOnceEachAFrameAfterTheClientsEvents) {
  std::vector<std::string> heard;
  int shownHook = 0;
  ads->onVideoShown = [&] { ++shownHook; };
  ads->ShowRewardVideo([&] { heard.push_back("reward"); }, [&] { heard.push_back("closed"); });
  EXPECT_EQ(sdk.videos, 1);
  // Set when the video starts, so that the app going to the background for it does not count as an
  // absence.
  EXPECT_TRUE(ads->notOutGame);
  events.videoShown();
  events.videoRewarded();
  events.videoDismissed();
  EXPECT_TRUE(heard.empty()) << "nothing runs inside the client's event";
  h.Frames(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"reward", "closed"}));
  EXPECT_EQ(shownHook, 1);
  // The callbacks were used up by the first round, so repeated events find nothing to run.
  events.videoRewarded();
  events.videoDismissed();
  h.Frames(2);
  EXPECT_EQ(heard.size(), 2u) << "each callback runs once";
}

// A video that closes without taking the app away (the desktop's own video) leaves no mark: the
// next real absence still shows the cover. One that did take it away keeps the return block.
TEST_F(AdPolicyTest, AVideoThatNeverPausedTheAppLeavesTheNextAbsenceARealOne) {
  struct Case {
    const char* what;
    bool pausedDuringVideo;
    bool markAfterClose;
    bool coverOnNextReturn;
  };
  for (const Case c : {Case{"a video inside the game", false, false, true},
                       Case{"a video that took the app away", true, true, false}}) {
    Build();
    Played(3);
    Later(60s);
    // Empty callbacks are allowed; the events below then only settle the mark.
    ads->ShowRewardVideo({}, {});
    if (c.pausedDuringVideo) ads->OnApplicationPause(true);
    events.videoRewarded();
    events.videoDismissed();
    h.Frames(2);
    EXPECT_EQ(ads->notOutGame, c.markAfterClose) << c.what;
    // In the other case the app is still paused from the video, so the return below is the one
    // that ends that pause.
    if (!c.pausedDuringVideo) ads->OnApplicationPause(true);
    ads->OnApplicationPause(false);
    EXPECT_EQ(ads->loadingShown(), c.coverOnNextReturn) << c.what;
    EXPECT_FALSE(ads->notOutGame) << c.what;
  }
}

}  // namespace
