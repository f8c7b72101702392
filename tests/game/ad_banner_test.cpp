// The generic ad layer against a recording client that has a banner (the desktop's has none): the
// banner request waits for the internet, the loaded check polls every 5 s after a rotation until
// both orientations have a banner, the keep-at-bottom call repeats every 4 s and starts once,
// and the local promotion entries keep their stored counts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/data_manager.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "engine/scene.h"
#include "layout/adaptive_layout.h"
#include "platform/my_ad_manager.h"
#include "support/harness.h"

namespace {

// The test's side of the ad client. It lives in the fixture because the component owns the client
// object; through this struct a test flips online and bannerReady while the component runs, and
// reads back what it was asked.
struct BannerClient {
  bool online = true;
  bool bannerReady = false;
  std::vector<int> bannerRequests;
  int loadedQuestions = 0;
  int keptAtBottom = 0;
  std::vector<bool> visibility;
  // Filled by Initialize; calling events.bannerLoaded() plays the part of a client reporting a
  // banner.
  AdSdkEvents events;
};

class RecordingBannerSdk final : public AdSdk {
 public:
  explicit RecordingBannerSdk(BannerClient& c) : c_(c) {}
  void Initialize(AdSdkEvents events) override { c_.events = std::move(events); }
  void UpdateOrientation(AdOrientation) override {}
  void ShowBanner(int placement) override { c_.bannerRequests.push_back(placement); }
  void SetBannerVisibility(bool visible) override { c_.visibility.push_back(visible); }
  void ForceBannerBottom() override { ++c_.keptAtBottom; }
  bool IsBannerLoaded() const override {
    // Counting works in a const method because c_ is a reference to outside state; the count shows
    // how often the loaded check polled.
    ++c_.loadedQuestions;
    return c_.bannerReady;
  }
  void LoadInterstitial() override {}
  bool ShowInterstitial(int) override { return false; }
  void LoadRewardVideo() override {}
  bool IsRewardVideoLoaded() const override { return false; }
  bool ShowRewardVideo() override { return false; }
  void CleanUp() override {}
  bool InternetReachable() const override { return c_.online; }

 private:
  BannerClient& c_;
};

// The generic layer with an entry choice of the test's own; the policy parts are not asked here.
class EntryAds final : public MyAdManager {
 public:
  using MyAdManager::MyAdManager;
  int GetLocalADID() const override { return choice; }
  void ShowItWinAni() override {}
  bool IsShowItAD() const override { return false; }
  void ShowRewardVideo(std::function<void()>, std::function<void()>) override {}
  // An index into locaalADAry; -1 stands for no entry.
  int choice = -1;
};

class TurningLayout final : public AdaptiveLayout {
 public:
  // The id is 0 whichever way the screen is turned, so the component can learn the orientation
  // only from the screenSize service.
  int CurrentLayout() const override { return 0; }
  void AddLinser(Listener callback, int) override { listeners.push_back(std::move(callback)); }
  void Turn() {
    for (auto& l : listeners) l(0, 1);
  }
  std::vector<Listener> listeners;
};

class AdBannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataManager::UseStore(store.get());
    Build();
  }
  // The component must go before the fixture's members do: it holds pointers to layout and data,
  // and its services capture the fixture. The store is detached only after that.
  void TearDown() override {
    Drop();
    DataManager::UseStore(nullptr);
  }
  void Drop() {
    if (ads) h.app().scene().root().DestroyChildNow(&ads->node());
    ads = nullptr;
  }
  // A fresh component over the same store; `entries` promotion entries, the first frames run.
  void Build(size_t entries = 0, bool online = true) {
    Drop();
    client = {};
    client.online = online;
    screen = {540, 960};
    // Without this the next Turn would still call the listeners of the destroyed component.
    layout.listeners.clear();
    MyAdManagerServices s;
    s.data = &DataManager::Instance();
    s.layout = &layout;
    s.screenSize = [this] { return screen; };
    s.openUrl = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    eng::Node* node = h.app().scene().root().AddChild("Ads");
    ads = node->AddComponent<EntryAds>(std::make_unique<RecordingBannerSdk>(client), std::move(s));
    // The entries go in after the component exists but before its first frame, because the stored
    // counts are handed to them during the frames below.
    for (size_t i = 0; i < entries; ++i)
      ads->locaalADAry.push_back({"promo" + std::to_string(i), "https://p.example/" + std::to_string(i), 0});
    h.Frames(2);
  }
  // The size must change before Turn, since the listeners are told nothing of it. The 0.3 s lets
  // the new orientation settle and counts towards the timings in the tests.
  void Rotate(eng::Vec2 to) {
    screen = to;
    layout.Turn();
    h.Seconds(0.3f);
  }

  testing_support::Harness h;
  std::unique_ptr<eng::PrefStore> store = eng::PrefStore::InMemory();
  TurningLayout layout;
  eng::Vec2 screen{540, 960};
  BannerClient client;
  std::vector<std::string> opened;
  EntryAds* ads = nullptr;
};

TEST_F(AdBannerTest, TheBannerIsRequestedOnceTheInternetCanBeReached) {
  Build(0, false);
  h.Seconds(2);
  EXPECT_TRUE(client.bannerRequests.empty()) << "no request while offline";
  ASSERT_FALSE(client.visibility.empty());
  EXPECT_FALSE(client.visibility.back()) << "hidden meanwhile";
  // There is no second Build: the running component notices the connection by itself, within two
  // frames, and asks once for placement 0.
  client.online = true;
  h.Frames(2);
  EXPECT_EQ(client.bannerRequests, std::vector<int>{0});
  h.Seconds(2);
  EXPECT_EQ(client.bannerRequests.size(), 1u);
}

TEST_F(AdBannerTest, AfterARotationTheLoadedCheckAsksEveryFiveSecondsUntilBothOrientationsHaveABanner) {
  // The wish is stored while no banner is loaded, and takes effect when the check finds one.
  ads->SetBannerVisibility(true);
  Rotate({960, 540});
  EXPECT_EQ(ads->orientation(), AdOrientation::Landscape);
  h.Seconds(5.0f);
  EXPECT_EQ(client.loadedQuestions, 1);
  h.Seconds(5.0f);
  EXPECT_EQ(client.loadedQuestions, 2);
  EXPECT_FALSE(ads->bannerLoaded(AdOrientation::Landscape));
  EXPECT_FALSE(ads->bannerVisibleAtSdk());

  // Rotating again while the check runs starts no second one.
  Rotate({540, 960});
  // By the end of the next wait about 15.9 s have passed since the first rotation, room for three
  // polls at 5 s intervals; a check per rotation would have asked more often.
  Rotate({960, 540});
  client.bannerReady = true;
  h.Seconds(5.0f);
  EXPECT_EQ(client.loadedQuestions, 3) << "one check, one question per 5 s";
  EXPECT_TRUE(ads->bannerLoaded(AdOrientation::Landscape));
  EXPECT_FALSE(ads->bannerLoaded(AdOrientation::Portrait));
  EXPECT_TRUE(ads->bannerVisibleAtSdk()) << "the wanted flag is applied to the loaded banner";

  Rotate({540, 960});
  h.Seconds(5.0f);
  EXPECT_TRUE(ads->bannerLoaded(AdOrientation::Portrait));
  const int asked = client.loadedQuestions;
  Rotate({960, 540});
  // Long enough for two polls if a check were still running.
  h.Seconds(12.0f);
  EXPECT_EQ(client.loadedQuestions, asked) << "both loaded: the check has ended and none starts";
}

TEST_F(AdBannerTest, OfflineOrFullyLoadedARotationStartsNoCheck) {
  struct Case {
    const char* what;
    bool online;
    bool bothLoaded;
  };
  for (const Case c : {Case{"offline", false, false}, Case{"both banners loaded", true, true}}) {
    Build();
    if (c.bothLoaded) {
      client.events.bannerLoaded();
      h.Frames(2);
      Rotate({960, 540});
      client.events.bannerLoaded();
      h.Frames(2);
      ASSERT_TRUE(ads->bannerLoaded(AdOrientation::Portrait) && ads->bannerLoaded(AdOrientation::Landscape)) << c.what;
      h.Seconds(6.0f);  // the check the first rotation started sees both and ends
    }
    client.online = c.online;
    // Forgets the polls made while the banners were being loaded. At least one of the two turns
    // below changes the orientation, whichever way the case left the screen.
    client.loadedQuestions = 0;
    Rotate({540, 960});
    Rotate({960, 540});
    h.Seconds(11.0f);
    EXPECT_EQ(client.loadedQuestions, 0) << c.what;
  }
}

TEST_F(AdBannerTest, TheFirstLoadedBannerStartsOneKeepAtBottomCallEveryFourSeconds) {
  h.Seconds(6.0f);
  EXPECT_EQ(client.keptAtBottom, 0) << "nothing before a banner is loaded";
  client.events.bannerLoaded();
  client.events.bannerLoaded();  // a repeated event for the same orientation changes nothing
  h.Frames(2);
  h.Seconds(4.05f);
  EXPECT_EQ(client.keptAtBottom, 1);
  Rotate({960, 540});
  client.events.bannerLoaded();  // the other orientation's banner: no second keeper
  h.Frames(2);
  // About 12.4 s have passed since the first banner by the end of this wait, which gives calls at
  // 4, 8 and 12 s. A second keeper started by the other banner would raise the count above 3.
  h.Seconds(8.0f);
  EXPECT_EQ(client.keptAtBottom, 3);
}

TEST_F(AdBannerTest, TheLocalPromotionEntriesKeepTheirStoredCounts) {
  DataManager::Instance().SetLocalADCached("3\n5");
  Build(2);
  ASSERT_EQ(ads->locaalADAry.size(), 2u);
  EXPECT_EQ(ads->locaalADAry[0].Cached, 3);
  EXPECT_EQ(ads->locaalADAry[1].Cached, 5);

  // The steps share one component and run in order. Showing an entry takes one off its count, 5 to
  // 4, a tap sets it to 0 and opens its address, and a refused show leaves the stored text alone.
  struct Step {
    const char* what;
    std::function<bool()> act;
    bool answer;
    std::string stored;
  };
  const auto show = [&](int choice) {
    ads->choice = choice;
    return ads->ShowLocalAD();
  };
  const std::vector<Step> steps = {
      {"the choice answers none", [&] { return show(-1); }, false, "3\n5"},
      {"entry 1 shown", [&] { return show(1); }, true, "3\n4"},
      {"nothing while one is shown", [&] { return show(0); }, false, "3\n4"},
      {"a tap on it",
       [&] {
         ads->OnClickLocalAD();
         return true;
       },
       true, "3\n0"},
      {"closed, entry 0 shown",
       [&] {
         ads->CloseLocalAD();
         return show(0);
       },
       true, "2\n0"},
      {"a choice past the entries",
       [&] {
         ads->CloseLocalAD();
         return show(2);
       },
       false, "2\n0"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.act(), s.answer) << s.what;
    EXPECT_EQ(DataManager::Instance().LocalADCached(), s.stored) << s.what;
  }
  EXPECT_EQ(opened, std::vector<std::string>{"https://p.example/1"});

  // The counts survive into the next run; damaged counts are logged and left at zero.
  Build(2);
  EXPECT_EQ(ads->locaalADAry[0].Cached, 2);
  // The first line is a good number, yet one bad line voids them all: entry 0 gets 0, not 2. The
  // log capture has to exist before Build, which is when the counts are read.
  DataManager::Instance().SetLocalADCached("2\nlots");
  eng::LogCapture log;
  Build(2);
  EXPECT_EQ(ads->locaalADAry[0].Cached, 0);
  EXPECT_EQ(log.Count("promotion counts"), 1u);
}

}  // namespace
