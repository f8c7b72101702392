// The services in the real game scene: the win's interstitial chance standing in for the next
// deal's, the 30-second rule on the services' clock, the back key on the cross-promotion, the
// abandoned game's analytics in the data folder, and the rewarded videos the scene publishes.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/image.h"
#include "engine/pref_store.h"
#include "flow/game_controller.h"
#include "game_scene_fixture.h"
#include "platform/gallery.h"
#include "platform/game_ad_manager.h"
#include "platform/game_services.h"
#include "platform/reward_video.h"
#include "ui/ui_coin_count.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel_type.h"

namespace {

// Asks the state the host reports rather than the scene's nodes, so it sees what a script's state
// command would.
bool PromotionShown(const GameSceneFixture& f) { return f.State()["ads"]["interstitial"].get<bool>(); }

TEST(ServicesScene, TheWinsChanceStandsInForTheNextDealAndTheClockHoldsTheCoolDown) {
  GameSceneFixture f;
  f.StartPlaying();
  f.Data().SetRealPlayCount(3);
  f.UI().WinUI();
  f.h.Frames(2);
  ASSERT_TRUE(PromotionShown(f)) << "no interstitial on the desktop: the cross-promotion stands in";
  EXPECT_TRUE(f.State()["panelStack"].empty()) << "the win panel waits for it";
  // The win panel is held back by the promotion, so it has to be closed before the deals below.
  ASSERT_TRUE(f.host->Key("back"));
  f.h.Frames(2);
  EXPECT_FALSE(PromotionShown(f)) << "the back key closes it";
  struct Step {
    double clockSeconds;
    bool promotion;
  };
  // The deal after the win attempts nothing; then the 30-second rule on the moved clock.
  for (const Step s : {Step{40, false}, Step{40, true}, Step{20, false}, Step{11, true}}) {
    // The first 40 seconds would satisfy the rule, but that deal is covered by the win's chance.
    // The second 40 shows the promotion and starts the wait again: 20 seconds are too few, and 11
    // more make 31.
    f.host->AdvanceClock(s.clockSeconds);
    f.scene->controller().NewRandomGame();
    f.h.Frames(2);
    EXPECT_EQ(PromotionShown(f), s.promotion) << "after " << s.clockSeconds << " s";
    // Closed before the next step, or a promotion left standing would be read as a new one.
    if (PromotionShown(f)) f.host->Key("back");
    f.h.Frames(200);
  }
}

TEST(ServicesScene, AnAbandonedGameIsWrittenToTheAnalyticsFileInTheDataFolder) {
  GameSceneFixture f;
  f.StartPlaying();
  // Dealing again while a game is in play is what abandons the first one.
  f.scene->controller().NewRandomGame();
  f.h.Frames(200);
  std::ifstream in(f.h.temp() / "data" / "analytics.jsonl");
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  // One line for the start of the first game and one for its end; the second deal has added none
  // of its own by now.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "game-state-1");
  EXPECT_EQ(lines[1]["name"], "game-state-2");
  // The parameters are a list of name and value pairs, and the result is the text False, not a
  // JSON boolean.
  EXPECT_EQ(lines[1]["parameters"][4], nlohmann::json::parse(R"(["win","False"])"));
}

TEST(ServicesScene, TheWinStatesReportReachesTheAnalyticsAndThenTheWinPresentation) {
  // The presentation the services wrap. It only counts reports, so the test can tell that the
  // wrapper passes the win on exactly once.
  struct Inner final : WinPresentation {
    void SetWinPanelHightScore(int) override {}
    eng::TweenPtr PlayAnition(std::function<void()>) override { return nullptr; }
    void OnWinEvent() override { ++reports; }
    int reports = 0;
  } inner;
  testing_support::Harness h;
  auto store = eng::PrefStore::InMemory();
  // The store has to be in place before the services get the data manager, and it is taken away
  // again below before the local store goes out of scope.
  DataManager::UseStore(store.get());
  GameServicesSetup setup;
  setup.data = &DataManager::Instance();
  setup.dataDir = h.temp();
  setup.headless = true;
  {
    // The inner scope destroys the services before the analytics file is read.
    GameServices services(std::move(setup));
    services.ReportingWins(inner).OnWinEvent();
  }
  DataManager::UseStore(nullptr);
  EXPECT_EQ(inner.reports, 1);
  std::ifstream in(h.temp() / "analytics.jsonl");
  std::vector<std::string> names, wins;
  for (std::string line; std::getline(in, line);) {
    const auto j = nlohmann::json::parse(line);
    names.push_back(j["name"]);
    // Only the end of a game carries the result; element 4 is the win pair and its element 1 the
    // value.
    if (j["name"] == "game-state-2") wins.push_back(j["parameters"][4][1]);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"game-state-1", "game-state-2"}));
  EXPECT_EQ(wins, std::vector<std::string>{"True"});
}

TEST(ServicesScene, TheScenePublishesTheHouseVideosToTheRewardPanels) {
  GameSceneFixture f;
  f.StartPlaying();
  RewardVideo& videos = f.scene->rewardVideo();
  // The scene, the controller and the services must all lead to one and the same object, or a
  // video shown through one would leave the others thinking none is showing.
  ASSERT_EQ(dynamic_cast<GameAdManager*>(&videos), f.scene->services().ads());
  EXPECT_EQ(dynamic_cast<GameAdManager*>(&f.scene->controller().AD()), f.scene->services().ads());
  ASSERT_TRUE(videos.IsRewardLoaded());
  int rewards = 0, closings = 0;
  // The reward and the closing are separate callbacks: the first comes with the time watched, the
  // second only with the close button.
  videos.ShowRewardVideo([&] { ++rewards; }, [&] { ++closings; });
  EXPECT_FALSE(videos.IsRewardLoaded()) << "one video at a time";
  f.h.Seconds(5.2f);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(closings, 0) << "the video stays until it is closed";
  ASSERT_TRUE(f.Press("CloseButton"));
  f.h.Frames(2);
  EXPECT_EQ(closings, 1);
  EXPECT_TRUE(videos.IsRewardLoaded());
}

// The promotion's full-screen pictures are decoded when a video shows and let go when it is
// closed; the next video takes them again.
TEST(ServicesScene, TheVideosPicturesAreHeldOnlyWhileItShows) {
  GameSceneFixture f;
  f.StartPlaying();
  RewardVideo& videos = f.scene->rewardVideo();
  eng::Node& root = f.h.app().scene().root();
  EXPECT_EQ(root.Find("HouseVideo"), nullptr) << "nothing is built before a video shows";
  // The second round shows that a video can still find its picture after the first one let it go.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("video " + std::to_string(round + 1));
    ASSERT_TRUE(videos.IsRewardLoaded());
    videos.ShowRewardVideo({}, {});
    f.h.Frames(2);
    eng::Node* view = root.Find("HouseVideo");
    ASSERT_NE(view, nullptr);
    eng::Node* picture = view->Find("Picture");
    ASSERT_NE(picture, nullptr);
    // A weak pointer, so that the test itself does not keep the picture alive. If it is expired
    // after the closing, no owner is left anywhere, a cache included.
    const std::weak_ptr<const eng::Sprite> shown = picture->GetComponent<eng::Image>()->sprite();
    ASSERT_FALSE(shown.expired());
    EXPECT_EQ(shown.lock()->name, "promo_portrait");
    f.h.Seconds(5.2f);
    ASSERT_TRUE(f.Press("CloseButton"));
    f.h.Frames(2);
    EXPECT_EQ(root.Find("HouseVideo"), nullptr);
    EXPECT_TRUE(shown.expired()) << "the picture outlived its video";
  }
}

// The theme panel's coin strip shows its add button while a video is ready and hides it when
// one shows; opening the file chooser marks the coming pause as the game's own, not the player's.
TEST(ServicesScene, AVideoHidesTheStripsAddButton) {
  GameSceneFixture f;
  f.StartPlaying();
  f.UI().Open(UIPanelType::theme);
  f.h.Frames(60);
  // The strip is a panel of its own that comes up with the theme panel; asking only for an
  // existing one keeps the test from creating it.
  auto* strip = dynamic_cast<UICoinCount*>(f.UI().PanelIfCreated(UIPanelType::coincount));
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->addShown()) << "a video is ready";
  f.scene->rewardVideo().ShowRewardVideo({}, {});
  f.h.Frames(3);
  EXPECT_FALSE(strip->addShown());
  ASSERT_TRUE(f.Press("CloseButton"));
  f.h.Frames(2);
}

// A chooser that answers when the test says.
class HeldGallery final : public Gallery {
 public:
  std::shared_ptr<eng::BackgroundJob<GalleryPick>> OpenGallery(const std::string&) override {
    // The job is handed out unfinished and kept here as well, so the chooser counts as open until
    // the test calls Finish on it.
    job = std::make_shared<eng::BackgroundJob<GalleryPick>>();
    return job;
  }
  std::shared_ptr<eng::BackgroundJob<GalleryPick>> job;
};

TEST(ServicesScene, TheChooserIsTheGamesOwnPauseUntilItAnswers) {
  struct Case {
    const char* what;
    bool appPausedMeanwhile;
    bool markAfterAnswer;
  };
  for (const Case c : {Case{"a chooser over the game", false, false},
                       Case{"a chooser that took the app away", true, true}}) {
    GameSceneFixture f;
    HeldGallery chooser;
    f.gallery = &chooser;
    // The chooser is set before the restart, so that the scene under test is built with it.
    f.Restart();
    f.StartPlaying();
    f.UI().Open(UIPanelType::theme);
    f.h.Frames(60);
    GameAdManager* ads = f.scene->services().ads();
    ASSERT_NE(ads, nullptr);
    // Cleared first, so that a mark seen after the press can only come from opening the chooser.
    ads->notOutGame = false;
    ASSERT_TRUE(f.Press("addBackground")) << c.what;
    f.h.Frames(2);
    ASSERT_TRUE(chooser.job) << c.what;
    EXPECT_TRUE(ads->notOutGame) << c.what << ": open";
    if (c.appPausedMeanwhile) ads->OnApplicationPause(true);
    // The answer holds no pick, as when the player closes the chooser without choosing.
    chooser.job->Finish({std::nullopt, ""});
    f.h.Frames(2);
    // Without a pause in between, the answer takes the mark back, so a later pause by the player
    // isn't mistaken for the game's own. If the app was paused while the chooser was open, the
    // mark outlives the answer.
    EXPECT_EQ(ads->notOutGame, c.markAfterAnswer) << c.what;
  }
}

}  // namespace
