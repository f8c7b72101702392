// The rating prompt and its two invitations on a panel manager with the shipped templates: the
// schedule by region, wins, launches and the one-hour rule; the stars and their animation; the
// store page and the escaped mail link; every way out ending at the win panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/data_manager.h"
#include "engine/assets.h"
#include "engine/button.h"
#include "engine/pref_store.h"
#include "engine/scene.h"
#include "platform/game_services.h"
#include "platform/system_locale.h"
#include "platform/ui_feedback_panel.h"
#include "support/harness.h"
#include "ui/ui_manager.h"

namespace {

using T = UIPanelType;

// The shipped templates of the three panels and the mask; a plain panel for the win panel.
class ShippedFeedbackSource final : public PanelSource {
 public:
  explicit ShippedFeedbackSource(eng::Assets& assets) : assets_(assets) {}
  // The win panel is parsed from the text below, so it needs no archive. Other panels come from
  // the built archive of the same name, and a missing archive gives a null template.
  std::shared_ptr<const eng::Template> PanelPfb(T t) override {
    const std::string name(UIPanelTypeName(t));
    if (t == T::win)
      return eng::Template::Parse(R"({"name":"win","size":[200,200],"image":{},"data":{"forChild":true},
          "children":[{"name":"CloseButton","size":[40,40],"image":{},"button":{}}]})", "win.json");
    eng::Archive* archive = assets_.Open(name);
    return archive ? archive->LoadTemplate(name) : nullptr;
  }
  std::shared_ptr<const eng::Template> MessagePanel() override { return nullptr; }

 private:
  eng::Assets& assets_;
};

class FeedbackTest : public ::testing::Test {
 protected:
  FeedbackTest() {
    // Comes first, so that the services set up below and the tests work on the in-memory store.
    DataManager::UseStore(store.get());
    eng::Node& root = h.app().scene().root();
    UIManagerServices ui;
    ui.panels = &source;
    manager = std::make_unique<UIManager>(*root.AddChild("UI"), h.app().tweens(), h.app().tasks(), ui);
    GameServicesSetup setup;
    setup.root = &root;
    setup.assets = &assets;
    setup.data = &DataManager::Instance();
    setup.locale = &locale;
    setup.tweens = &h.app().tweens();
    setup.screenSize = [this] { return h.app().ScreenSize(); };
    // Records the address instead of opening it, and reports success.
    setup.openUrl = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    setup.links.storePage = "https://s.example/spider";
    setup.links.supportEmail = "help@s.example";
    setup.headless = true;
    services = std::make_unique<GameServices>(std::move(setup));
    // The flag is read through the callback whenever it is asked for, so a test may change
    // hourPassed after the set-up.
    services->RegisterPanels(*manager, [this] { return hourPassed; });
    // The region flag's first question answers true and starts the lookup; with no lookup
    // address the device's country then decides at once.
    EXPECT_TRUE(UserInfo::IsDevelopedRegions());
    h.Frames(1);
  }
  // The services were given the manager by reference and are released before it. The store is
  // detached last, while the member that owns it still exists.
  ~FeedbackTest() override {
    services.reset();
    manager.reset();
    DataManager::UseStore(nullptr);
  }
  DataManager& data() { return DataManager::Instance(); }
  T Top() const { return manager->GetTop(); }
  // A click where the button reacts (its panel interactable, the button enabled).
  void Click(const std::string& name) {
    // Looks in the top panel alone and clicks the first button of that name. A failed assertion
    // here leaves this helper but not the calling test, which runs on with the failure recorded.
    UIPanelBase* top = manager->TopPanel();
    ASSERT_NE(top, nullptr);
    const auto buttons = eng::FindButtons(top->node(), name);
    ASSERT_FALSE(buttons.empty()) << name;
    buttons.front()->Click();
    h.Frames(1);
  }
  UIFeedbackPanel* Prompt() { return manager->GetPanel<UIFeedbackPanel>(T::feedback); }
  // The win sequence's last step: the prompt when it is due, else the win panel.
  void WinWith(int wins) {
    // The count has to be set before WinUI, because the schedule decides by it. The frames give
    // the panel time to open.
    data().SetRealWinCount_FB(wins);
    manager->WinUI();
    h.Frames(30);
  }

  // Declared first and so destroyed last: the assets use its renderer, and the manager and
  // services use its tweens.
  testing_support::Harness h;
  std::unique_ptr<eng::PrefStore> store = eng::PrefStore::InMemory();
  eng::Assets assets{testing_support::BuiltAssets(), h.app().sdl_renderer()};
  ShippedFeedbackSource source{assets};
  FixedLocale locale{LocaleCodes{"en", "FR"}};
  std::unique_ptr<UIManager> manager;
  std::unique_ptr<GameServices> services;
  std::vector<std::string> opened;
  bool hourPassed = false;
};

TEST(FeedbackSchedule, ThePromptIsDueAtTheChosenWinsOnly) {
  struct Case {
    bool can, developed;
    int wins, launches;
    bool hour, due;
  };
  // With the region flag off the due wins here are 3, 6, 10 and 15, with it on 5, 8, 16 and 24.
  // The first of each row is due on the first launch and without the hour. Win 6 shows that later
  // ones need both: it is refused on launch 1 with the hour passed, refused on launch 2 without
  // it, and accepted on launch 2 with it. When asking is switched off, nothing is due.
  for (const Case& c : {Case{true, false, 3, 1, false, true}, Case{true, true, 3, 5, true, false},
                        Case{true, true, 5, 1, false, true}, Case{true, false, 6, 1, true, false},
                        Case{true, false, 6, 2, false, false}, Case{true, false, 6, 2, true, true},
                        Case{true, false, 10, 3, true, true}, Case{true, false, 15, 3, true, true},
                        Case{true, false, 8, 3, true, false}, Case{true, true, 8, 3, true, true},
                        Case{true, true, 16, 3, true, true}, Case{true, true, 24, 3, true, true},
                        Case{true, true, 6, 3, true, false}, Case{false, false, 3, 1, false, false},
                        Case{false, true, 24, 9, true, false}})
    EXPECT_EQ(FeedbackDue(c.can, c.developed, c.wins, c.launches, c.hour), c.due)
        << "region " << c.developed << ", win " << c.wins << ", launch " << c.launches << ", hour " << c.hour;
}

TEST_F(FeedbackTest, TheWinSequenceOpensThePromptWhenItIsDueByTheRegionFlag) {
  struct Case {
    const char* country;
    int wins;
    T top;
  };
  // No lookup address: the device's country decides the flag.
  for (const Case& c : {Case{"FR", 3, T::feedback}, Case{"US", 3, T::win}, Case{"US", 5, T::feedback},
                        Case{"FR", 6, T::win}}) {
    // The flag was already settled in the fixture, so changing the locale is followed by an
    // explicit update. FR then follows the schedule with the flag off, due at win 3, and US the
    // one with it on, due at win 5.
    locale.Set(LocaleCodes{"en", c.country});
    UserInfo::StaticUpdateInfo(c.country);
    WinWith(c.wins);
    EXPECT_EQ(Top(), c.top) << c.country << ", win " << c.wins;
    // Empties the panels, so that the next case does not find this one's panel on top.
    manager->CloseAll();
    h.Frames(30);
  }
  // Win 6 in FR led to the win panel in the loop above. With the second launch and the passed hour
  // the same win now opens the prompt.
  data().SetLaunchCount_FB(2);
  hourPassed = true;
  locale.Set(LocaleCodes{"en", "FR"});
  UserInfo::StaticUpdateInfo("FR");
  WinWith(6);
  EXPECT_EQ(Top(), T::feedback) << "the 6th win from the second launch on, an hour after the first";
}

TEST_F(FeedbackTest, StarsListenOnlyAfterTheAnimationAndCommitWithoutStarsReplaysIt) {
  WinWith(3);
  ASSERT_EQ(Top(), T::feedback);
  UIFeedbackPanel* prompt = Prompt();
  ASSERT_NE(prompt, nullptr);
  EXPECT_FALSE(prompt->commitEnabled()) << "during the animation";
  Click("star3");
  EXPECT_EQ(prompt->startCount(), 0) << "a star during the animation changes nothing";
  // Two seconds outlast the animation, after which the stars and the commit button react.
  h.Seconds(2);
  ASSERT_TRUE(prompt->commitEnabled());
  for (int k = 0; k < UIFeedbackPanel::kStars; ++k) EXPECT_EQ(prompt->starAlpha(k), 0) << "the animation ends faded";
  Click("Commit");
  EXPECT_FALSE(prompt->commitEnabled()) << "no star chosen: the animation again";
  EXPECT_EQ(Top(), T::feedback);
  h.Seconds(2);
  Click("star2");
  // Button names count from 0, so "star2" is the third star. It gives a count of 3 and lights
  // stars 0, 1 and 2, with the rest left dark.
  EXPECT_EQ(prompt->startCount(), 3);
  for (int k = 0; k < UIFeedbackPanel::kStars; ++k) EXPECT_EQ(prompt->starAlpha(k), k <= 2 ? 1 : 0) << k;
}

TEST_F(FeedbackTest, FourStarsLeadToTheStoreThreeToTheMailAndEitherEndsTheAskingForGood) {
  struct Case {
    int stars;
    T invitation;
    std::string url;
  };
  // Four stars lead to the store page and three to the mail link, which puts the limit between
  // them. The spaces in the mail's subject and body must arrive as %20.
  for (const Case& c : {Case{4, T::feedback1, "https://s.example/spider"},
                        Case{3, T::feedback2, "mailto:help@s.example?subject=Corvath%20Support&body=Edit%20My%20Suggestion"}}) {
    // The case before has switched the asking off for good, so it is switched on again here.
    data().SetCanShowFB(true);
    opened.clear();
    WinWith(3);
    ASSERT_EQ(Top(), T::feedback);
    h.Seconds(2);
    // Four stars means clicking "star3", as the names start at 0.
    Click("star" + std::to_string(c.stars - 1));
    Click("Commit");
    h.Frames(30);
    EXPECT_EQ(Top(), c.invitation);
    // Asking has already ended when the invitation appears, before its own button is pressed.
    EXPECT_FALSE(data().CanShowFB());
    // The invitation's button is spelled with a small c, unlike the prompt's "Commit".
    Click("commit");
    h.Frames(30);
    EXPECT_EQ(opened, std::vector<std::string>{c.url});
    EXPECT_EQ(Top(), T::win);
    EXPECT_EQ(manager->OpenPanels(), std::vector<T>{T::win});
    manager->CloseAll();
    h.Frames(30);
    // Win 3 was due at the start of this case, so what keeps the prompt away now is the flag that
    // the commit cleared.
    WinWith(3);
    EXPECT_EQ(Top(), T::win) << "never asked again";
    manager->CloseAll();
    h.Frames(30);
  }
}

TEST_F(FeedbackTest, ClosingAnyOfTheThreePanelsLeadsToTheWinPanel) {
  for (const T panel : {T::feedback, T::feedback1, T::feedback2}) {
    // Opened directly, without a win, so the way to the win panel must come from the closing
    // itself. The comparison with the whole list also shows that the closed panel is gone.
    manager->Open(panel);
    h.Frames(30);
    Click("CloseButton");
    h.Frames(30);
    EXPECT_EQ(manager->OpenPanels(), std::vector<T>{T::win}) << UIPanelTypeName(panel);
    manager->CloseAll();
    h.Frames(30);
  }
}

}  // namespace
