/*
 * Stands between the game and the ad client: it starts the loads, decides when the banner may be
 * seen and keeps the counts of the local promotions. Client events are put off through NextFrame
 * before their handlers run. Whether a banner is loaded and wanted is kept apart for each
 * orientation, and ApplyBannerAtSdk combines the current pair with the notLogicShow switch. A
 * layout change only starts a timer; Update runs it down and then reads the orientation anew.
 */
#include "platform/my_ad_manager.h"

#include "data/data_manager.h"
#include "data/number_list.h"
#include "engine/log.h"
#include "engine/wake.h"
#include "flow/delay_manager.h"
#include "layout/adaptive_layout.h"

MyAdManager::MyAdManager(std::unique_ptr<AdSdk> sdk, MyAdManagerServices services)
    : configclient(std::move(sdk)), services_(std::move(services)) {
  // The client is used without a test, so it must not be null. The events are in place before
  // Start asks for the first load.
  configclient->Initialize(MakeEvents());
}

// Runs while the client still exists: members are destroyed after this body.
MyAdManager::~MyAdManager() { configclient->CleanUp(); }

AdSdkEvents MyAdManager::MakeEvents() {
  // The client may raise an event after this component is gone: the handle notices.
  const auto later = [self = eng::Handle<MyAdManager>(this)](void (MyAdManager::*handler)()) {
    return [self, handler] {
      // The inner lambda holds the raw pointer; its only tie to the component's life is the
      // dependence that NextFrame passes along.
      if (MyAdManager* me = self.Get()) me->NextFrame([me, handler] { (me->*handler)(); });
    };
  };
  AdSdkEvents e;
  e.bannerLoaded = later(&MyAdManager::OnBannerLoaded);
  e.interstitialShown = later(&MyAdManager::OnInterstitialShown);
  e.interstitialDismissed = later(&MyAdManager::OnInterstitialDismissed);
  e.videoShown = later(&MyAdManager::OnVideoShown);
  e.videoRewarded = later(&MyAdManager::OnVideoRewarded);
  e.videoDismissed = later(&MyAdManager::OnVideoDismissed);
  return e;
}

void MyAdManager::NextFrame(std::function<void()> work) {
  if (DelayManager* delays = DelayManager::Instance()) {
    delays->DelayCallBack(0, std::move(work), DelayDependence{eng::Handle<eng::Trackable>(this)});
  } else {
    eng::LogError("ads: no delayed-call service; an ad event is handled at once");
    // Here the handler runs inside the client's own call, not on a later frame.
    work();
  }
}

void MyAdManager::StartTask(eng::Task task) {
  if (eng::TaskRunner* runner = eng::TaskRunner::Current()) runner->Start(&node(), std::move(task));
}

void MyAdManager::Start() {
  // Without autoStart nothing is loaded, the stored counts are not read and layout changes are not
  // followed.
  if (!autoStart) return;
  orientation_ = ScreenOrientation();
  configclient->UpdateOrientation(orientation_);
  if (UseBanner) {
    banner_Portrait_Loaded = banner_Landscape_Loaded = false;
    isBanner_Portrait_Show = isBanner_Landscape_Show = true;
    StartTask(RequestBannerWhenOnline());
    configclient->SetBannerVisibility(false);
    sdkBannerVisible_ = false;
  }
  if (UseInterstitial) configclient->LoadInterstitial();
  if (UseRewardVideo) configclient->LoadRewardVideo();
  ReadLocalADCached();
  if (services_.layout)
    services_.layout->AddLinser(
        [self = eng::Handle<MyAdManager>(this)](int, float) {
          if (MyAdManager* me = self.Get()) me->OnLayoutChanged();
        },
        100);
  // Clears the wish for a banner in both orientations, including the true set above, so a banner
  // that loads stays hidden until a later call asks for it.
  SetBannerVisibility(false);
}

eng::Task MyAdManager::RequestBannerWhenOnline() {
  // Holds the request back until the client reports a connection.
  co_await eng::Until([this] { return configclient->InternetReachable(); });
  configclient->ShowBanner(0);
}

void MyAdManager::Update(float dt) {
  if (!orientationTaskRunning_) return;
  timer -= dt;
  if (timer > 0) {
    eng::WakeIn(timer);
    return;
  }
  orientationTaskRunning_ = false;
  const AdOrientation now = ScreenOrientation();
  // A screen that was turned and turned back before the timer ran out needs no work.
  if (now != orientation_) ApplyOrientation(now);
}

void MyAdManager::OnLayoutChanged() {
  const bool ranOut = timer <= 0;
  // Each layout change starts the full wait again, so a burst of changes leads to one check after
  // the last of them.
  timer = kOrientationDebounce;
  if (ranOut) orientationTaskRunning_ = true;
  eng::WakeIn(timer);
}

AdOrientation MyAdManager::ScreenOrientation() const {
  // Without a size service the fallback of 1080 by 1920 gives portrait; a square screen is
  // portrait too.
  const eng::Vec2 s = services_.screenSize ? services_.screenSize() : eng::Vec2{1080, 1920};
  return s.y < s.x ? AdOrientation::Landscape : AdOrientation::Portrait;
}

void MyAdManager::ApplyOrientation(AdOrientation o) {
  // Must be set before the banner is applied: SetBannerVisibility reaches the client only for the
  // current orientation.
  orientation_ = o;
  configclient->UpdateOrientation(o);
  if (!UseBanner) return;
  MaybeStartLoadedCheck();
  // Passes the stored wish back unchanged; the call serves to apply it for the new orientation.
  SetBannerVisibility(bannerWanted(o), o);
}

void MyAdManager::MaybeStartLoadedCheck() {
  // cheackCo lets only one check run at a time, and none is started while offline or once both
  // orientations have loaded.
  if ((banner_Portrait_Loaded && banner_Landscape_Loaded) || cheackCo || !configclient->InternetReachable()) return;
  cheackCo = true;
  StartTask(CheckBannerLoaded());
}

eng::Task MyAdManager::CheckBannerLoaded() {
  while (!(banner_Portrait_Loaded && banner_Landscape_Loaded)) {
    co_await eng::Seconds(kBannerCheckInterval);
    if (configclient->IsBannerLoaded()) {
      // Marks only the current orientation as loaded, so the loop goes on until a banner has also
      // been found with the screen the other way round.
      OnBannerLoaded();
      SetBannerVisibility(bannerWanted(orientation_), orientation_);
    }
  }
  cheackCo = false;
}

void MyAdManager::ApplyBannerAtSdk() {
  // All three must hold: a banner that is loaded and wanted still stays hidden while notLogicShow
  // is false.
  sdkBannerVisible_ = notLogicShow && bannerLoaded(orientation_) && bannerWanted(orientation_);
  configclient->SetBannerVisibility(sdkBannerVisible_);
}

void MyAdManager::SetBannerVisibility(bool show) {
  isBanner_Portrait_Show = isBanner_Landscape_Show = show;
  ApplyBannerAtSdk();
}

void MyAdManager::SetBannerVisibility(bool show, AdOrientation o) {
  (o == AdOrientation::Portrait ? isBanner_Portrait_Show : isBanner_Landscape_Show) = show;
  // For the other orientation the wish is only stored; ApplyOrientation applies it when the screen
  // turns.
  if (o == orientation_) ApplyBannerAtSdk();
}

// Hides the banner without touching the stored wishes, so SetBannerShowNotLogic can bring back
// what was wanted, including wishes changed in between.
void MyAdManager::SetBannerHideNotLogic() {
  notLogicShow = false;
  sdkBannerVisible_ = false;
  configclient->SetBannerVisibility(false);
}

void MyAdManager::SetBannerShowNotLogic() {
  notLogicShow = true;
  SetBannerVisibility(bannerWanted(orientation_), orientation_);
}

// Leaves notLogicShow out, so this can be true while SetBannerHideNotLogic keeps the banner off
// the screen.
bool MyAdManager::IsBannerShow() const { return bannerWanted(orientation_) && bannerLoaded(orientation_); }

bool MyAdManager::IsRewardLoaded() const { return configclient->IsRewardVideoLoaded(); }

void MyAdManager::OnBannerLoaded() {
  bool& loaded = orientation_ == AdOrientation::Portrait ? banner_Portrait_Loaded : banner_Landscape_Loaded;
  // The client's event and CheckBannerLoaded can both report the same banner; the second report
  // ends here.
  if (loaded) return;
  loaded = true;
  SetBannerVisibility(bannerWanted(orientation_), orientation_);
  // One keeper serves both orientations, so the second orientation to load does not start another.
  if (keeperStarted_) return;
  keeperStarted_ = true;
  NextFrame([this] {
    if (DelayManager* delays = DelayManager::Instance())
      delays->DelayCallBack(
          kBannerKeepInterval, [this] { configclient->ForceBannerBottom(); }, 0,
          DelayDependence{eng::Handle<eng::Trackable>(this)});
  });
}

// --- local promotion entries ---

void MyAdManager::ReadLocalADCached() {
  if (locaalADAry.empty() || !services_.data) return;
  const std::string text = services_.data->LocalADCached();
  if (text.empty()) return;
  const auto counts = ParseNumberList(text);
  // Unreadable text leaves the counts the entries already have.
  if (!counts) {
    eng::LogError("ads: the stored promotion counts \"" + text + "\" are not numbers; ignored");
    return;
  }
  // Counts are matched by position, and the shorter list sets the limit: two stored counts for
  // three entries leave the third as it was. Reordering the entries would therefore give them each
  // other's counts.
  for (size_t i = 0; i < counts->size() && i < locaalADAry.size(); ++i) locaalADAry[i].Cached = (*counts)[i];
}

void MyAdManager::StoreLocalADCached() {
  if (!services_.data) return;
  std::vector<int> counts;
  for (const LocalADData& e : locaalADAry) counts.push_back(e.Cached);
  services_.data->SetLocalADCached(NumberListText(counts));
}

bool MyAdManager::ShowLocalAD() {
  if (isShowLocalAD) return false;
  const int id = GetLocalADID();
  // An index outside the list, such as -1, means there is no promotion to show; no count has been
  // spent yet.
  if (id < 0 || id >= static_cast<int>(locaalADAry.size())) return false;
  currentLocaalADId = id;
  isShowLocalAD = true;
  // The showing is paid for when it starts and stored at once, so a count of 3 is saved as 2 even
  // if the view is never closed.
  --locaalADAry[id].Cached;
  StoreLocalADCached();
  return true;
}

void MyAdManager::OnClickLocalAD() {
  // The index outlives CloseLocalAD, so a tap handed on after the view has closed still finds its
  // entry.
  if (currentLocaalADId < 0 || currentLocaalADId >= static_cast<int>(locaalADAry.size())) return;
  LocalADData& entry = locaalADAry[currentLocaalADId];
  if (services_.openUrl) services_.openUrl(entry.url);
  // A tap uses up all the showings the entry had left.
  entry.Cached = 0;
  StoreLocalADCached();
}

// Lets ShowLocalAD start another promotion; until this is called it keeps returning false.
void MyAdManager::CloseLocalAD() { isShowLocalAD = false; }
