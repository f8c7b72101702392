/*
 * Builds the scene's platform services in one constructor and hands them out through accessors.
 * Analytics, notifications, HTTP and the region lookup are set up first; the ad policy follows on
 * its own full-screen node and is left out when the root or the assets are missing. The ad policy,
 * the analytics and outside callers get functions that point at the one member clock, so a single
 * advance moves them all. Because such pointers lead into this object, it must outlive the
 * functions it gives out.
 */
#include "platform/game_services.h"

#include "engine/assets.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/node.h"
#include "layout/adaptive_layout.h"
#include "platform/game_ad_manager.h"
#include "platform/house_ad_provider.h"
#include "platform/http_get.h"
#include "platform/my_analytics.h"
#include "platform/return_notification.h"
#include "platform/ui_feedback_panel.h"
#include "platform/user_timer_notification.h"
#include "ui/ui_manager.h"

namespace {

constexpr std::string_view kAdArchive = "localad";

// Anchors at opposite corners with a zero size delta make the node cover its parent whatever the
// parent's size.
eng::Node* FullScreen(eng::Node& parent, const char* name) {
  eng::Node* n = parent.AddChild(name);
  n->set_anchors({0, 0}, {1, 1});
  n->set_size_delta({0, 0});
  return n;
}

}  // namespace

// A wrapper that passes each call to the inner presentation and adds a report to the analytics on
// a win, sent before the inner one reacts. It holds references, so both must outlive it.
class GameServices::ReportingWinPresentation final : public WinPresentation {
 public:
  ReportingWinPresentation(WinPresentation& inner, MyAnalytics& analytics) : inner_(inner), analytics_(analytics) {}
  void SetWinPanelHightScore(int score) override { inner_.SetWinPanelHightScore(score); }
  eng::TweenPtr PlayAnition(std::function<void()> onComplete) override { return inner_.PlayAnition(std::move(onComplete)); }
  void OnWinEvent() override {
    analytics_.OnWinEvent();
    inner_.OnWinEvent();
  }

 private:
  WinPresentation& inner_;
  MyAnalytics& analytics_;
};

// Subtracting the frame time already elapsed makes Now() begin at the system time. Built when the
// frame clock reads 12 s, start_ lies 12 s in the past; at a reading of 15 s Now() is 3 s after
// construction.
ServiceClock::ServiceClock(const eng::Clock* frames)
    : frames_(frames), start_(std::chrono::system_clock::now() - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                                       std::chrono::duration<double>(frames ? frames->time() : 0))) {}

std::chrono::system_clock::time_point ServiceClock::Now() const {
  if (!frames_) return std::chrono::system_clock::now() + offset_;
  return start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(frames_->time())) +
         offset_;
}

GameServices::GameServices(GameServicesSetup setup) : setup_(std::move(setup)), clock_(setup_.frameClock) {
  // This function holds the address of clock_; the class cannot be copied, so the address stays
  // good for the object's life.
  const auto now = Now();
  // The empty folder is tested first, since joining it with the file name would give a relative
  // path and write into the working directory.
  analyticsFile_ = std::make_unique<JsonLinesAnalytics>(
      setup_.dataDir.empty() ? std::filesystem::path() : setup_.dataDir / "analytics.jsonl", now);
  AnalyticsSources sources;
  sources.data = setup_.data;
  sources.landscape = [size = setup_.screenSize] {
    const eng::Vec2 s = size ? size() : eng::Vec2{};
    // Equal sides count as portrait, which is also the answer when no size source was given.
    return s.x > s.y;
  };
  sources.undoCount = setup_.undoCount;
  sources.hintCount = setup_.hintCount;
  // The analytics keep using the file object, which is declared before them and so is destroyed
  // after them.
  analytics_ = std::make_unique<MyAnalytics>(*analyticsFile_, std::move(sources));

  if (setup_.headless) {
    notification_ = std::make_unique<DesktopReturnNotification>();
  } else {
    notification_ = std::make_unique<UserTimerNotification>();
  }

  http_ = std::make_unique<CurlHttpGetter>();
  eng::Node* adsNode = setup_.root ? FullScreen(*setup_.root, "Ads") : nullptr;
  adsNode_ = adsNode;
  userInfo_.parent = adsNode;
  userInfo_.locale = setup_.locale;
  userInfo_.http = http_.get();
  userInfo_.ip_Http = setup_.links.regionLookup;
  // Done before the early return below, so the region lookup is configured even when no ad policy
  // is built; its parent node may then be null.
  UserInfo::Configure(&userInfo_);
  if (!adsNode || !setup_.assets) {
    eng::LogError("GameServices: no root or asset folder; no ad policy");
    return;
  }

  eng::Assets* assets = setup_.assets;
  // Captures the assets pointer by value because copies of this function live on in the callbacks
  // below. The archive is asked for on each call, since the release callbacks may have let it go
  // in between.
  const auto pfb = [assets](std::string_view name) -> std::shared_ptr<const eng::Template> {
    eng::Archive* archive = assets->Open(kAdArchive);
    auto t = archive ? archive->LoadTemplate(name) : nullptr;
    if (!t) eng::LogError("GameServices: the archive \"localad\" has no template " + std::string(name));
    return t;
  };
  eng::Node* loading = nullptr;
  if (const auto cover = pfb("AdLoading")) loading = eng::Instantiate(*cover, *adsNode);

  HouseAdServices house;
  house.layer = adsNode;
  house.videoPfb = [pfb] { return pfb("HouseVideo"); };
  // Consults the archive's entry for the template instead of loading it, so a video can be offered
  // before its template is needed.
  house.videoAvailable = [assets] {
    const eng::Archive* archive = assets->Open(kAdArchive);
    const eng::AssetInfo* info = archive ? archive->Info("HouseVideo") : nullptr;
    return info && info->type == eng::AssetType::Template;
  };
  house.releaseVideo = [assets] { assets->Release(kAdArchive); };
  auto provider = std::make_unique<HouseAdProvider>(std::move(house));
  // Taken before the moves below, which pass on ownership but leave the provider at the same
  // address.
  house_ = provider.get();

  MyAdManagerServices base;
  base.data = setup_.data;
  base.layout = setup_.layout;
  base.screenSize = setup_.screenSize;
  base.openUrl = setup_.openUrl;
  GameAdManagerServices policy;
  policy.locale = setup_.locale;
  policy.now = now;
  policy.tweens = setup_.tweens;
  policy.loading = loading;
  policy.localADLayer = adsNode;
  policy.localADPfb = [pfb] { return pfb("LocalItAD"); };
  policy.releaseLocalAD = [assets] { assets->Release(kAdArchive); };
  for (const PromotedApp& app : setup_.links.promotedApps) policy.promotedStores.push_back(app.store);
  ads_ = adsNode->AddComponent<GameAdManager>(std::move(provider), std::move(base), std::move(policy));
}

// The body runs before the members are destroyed, so the region lookup loses its pointer to
// userInfo_ while that is still alive.
GameServices::~GameServices() { UserInfo::Configure(nullptr); }

GameAdManager* GameServices::ads() const { return ads_.Get(); }

// Callers always get a usable object: without an ad policy it is the null one, mutable because
// this const method returns it by non-const reference.
RewardVideo& GameServices::rewardVideo() const {
  if (GameAdManager* ads = ads_.Get()) return *ads;
  return noVideos_;
}

GameAnalytics& GameServices::analytics() const { return *analytics_; }

ReturnNotification& GameServices::notification() const { return *notification_; }

std::function<std::chrono::system_clock::time_point()> GameServices::Now() const {
  return [clock = &clock_] { return clock->Now(); };
}

// Fractions of a millisecond are cut off: 1.5 becomes 1500 ms, 0.0004 becomes nothing. Repeated
// calls add up.
void GameServices::AdvanceClock(double seconds) {
  clock_.Advance(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
}

// A second call destroys the wrapper made by the first, so a reference from an earlier call must
// no longer be used.
WinPresentation& GameServices::ReportingWins(WinPresentation& inner) {
  wins_ = std::make_unique<ReportingWinPresentation>(inner, *analytics_);
  return *wins_;
}

void GameServices::RegisterPanels(UIManager& ui, std::function<bool()> hourSinceFirstLaunch) {
  // Without the data or the tweens none of the three panels is registered, since the first one
  // needs both.
  if (!setup_.data || !setup_.tweens) return;
  DataManager& data = *setup_.data;
  eng::TweenManager& tweens = *setup_.tweens;
  FeedbackSchedule schedule;
  schedule.isDevelopedRegions = [] { return UserInfo::IsDevelopedRegions(); };
  schedule.hourSinceFirstLaunch = std::move(hourSinceFirstLaunch);
  ui.SetPanelCreator(
      UIPanelType::feedback,
      [&data, &tweens, schedule](eng::Node& root) -> UIPanelBase* {
        // The creator can run long after this function has returned: data and tweens refer to the
        // setup's objects, while the schedule is a copy.
        return root.AddComponent<UIFeedbackPanel>(data, tweens, schedule);
      },
      {"star0", "star1", "star2", "star3", "star4", "Commit", "CloseButton"});
  const auto open = setup_.openUrl;
  ui.SetPanelCreator(
      UIPanelType::feedback1,
      [open, store = setup_.links.storePage](eng::Node& root) -> UIPanelBase* {
        return root.AddComponent<UIFeedBack1Panel>(open, store);
      },
      {"commit", "CloseButton"});
  ui.SetPanelCreator(
      UIPanelType::feedback2,
      [open, mail = setup_.links.supportEmail](eng::Node& root) -> UIPanelBase* {
        return root.AddComponent<UIFeedBack2Panel>(open, mail);
      },
      {"commit", "CloseButton"});
}

// Nodes added later become later siblings, so this has to be called again after more of the
// interface is built.
void GameServices::RaiseAdsLayer() {
  if (eng::Node* node = adsNode_.Get()) node->SetAsLastSibling();
}

nlohmann::json GameServices::AdsState() const {
  const GameAdManager* ads = ads_.Get();
  // house_ is a plain pointer to something the ad policy owns, so the handle is tested first; once
  // the policy is gone, house_ must not be touched.
  const bool video = ads && house_ && house_->VideoShown();
  return {{"interstitial", ads && ads->IsShowItAD()},
          {"video", video},
          {"videoSecondsLeft", video ? house_->VideoSecondsLeft() : 0}};
}
