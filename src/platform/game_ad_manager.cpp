/*
 * Decides when an ad may appear and what stands in when the SDK has none to show. TryShowItAD
 * applies the shared limits, then asks the SDK for an interstitial and falls back to the
 * cross-promotion view. The SDK's callbacks and OnApplicationPause share the notOutGame mark,
 * which tells a pause caused by an ad from the player leaving the game. itTimer_ and lastTime hold
 * back the next ad, and a loading cover shown on return is hidden again by a timer.
 */
#include "platform/game_ad_manager.h"

#include "data/data_manager.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "flow/delay_manager.h"
#include "platform/system_locale.h"
#include "platform/utility.h"
#include "ui/ui_panel.h"

// loading_ reads ads_, because `services` has been moved from by then; ads_ must therefore be
// declared before loading_.
GameAdManager::GameAdManager(std::unique_ptr<AdSdk> sdk, MyAdManagerServices base, GameAdManagerServices services)
    : MyAdManager(std::move(sdk), std::move(base)), ads_(std::move(services)), loading_(ads_.loading) {
  ShowLoading(false);
}

std::chrono::system_clock::time_point GameAdManager::Now() const {
  return ads_.now ? ads_.now() : std::chrono::system_clock::now();
}

void GameAdManager::Update(float dt) {
  MyAdManager::Update(dt);
  if (itTimer_ > 0) itTimer_ -= dt;
}

bool GameAdManager::CanShowAD() const {
  const DataManager* data = services().data;
  return data && data->RealPlayCount() > 2;
}

// No earlier ad counts as cooled down; a gap of exactly over_30s does not yet.
bool GameAdManager::CooledDown() const { return !lastTime || Now() - *lastTime > over_30s; }

bool GameAdManager::TryShowItAD() {
  if (!CanShowAD() || IsItLocalADShow() || itTimer_ > 0 || !CooledDown()) return false;
  // Set before the SDK is asked, so the cross-promotion starts the same cool-down as a real ad.
  lastTime = Now();
  if (sdk().ShowInterstitial(0)) {
    // No panel may be caught mid-animation behind the ad.
    if (ads_.tweens) ads_.tweens->Complete(UIPanel::aniId);
    isShowItAD_ = true;
    MarkNotOutGame();
  } else {
    ShowLoading(false);
    ShowItLocalAD();
  }
  return true;
}

// Starts a new win: ShowItWinClose gets a second chance only if this attempt was refused.
void GameAdManager::ShowItWinAni() {
  isWinShow_ = false;
  if (TryShowItAD()) isWinShow_ = true;
}

void GameAdManager::ShowItWinClose() {
  if (isWinShow_) return;
  if (TryShowItAD()) isWinShow_ = true;
}

// An unknown country matches nothing, so ShowItADNotCN then does call ShowItAD.
bool GameAdManager::RegionIs(std::string_view country) const {
  const auto code = ads_.locale ? ads_.locale->GetCountry() : std::nullopt;
  return code && StrCompareIgnoreCase(*code, country);
}

void GameAdManager::ShowItADNotCN() {
  if (!RegionIs(CN)) ShowItAD();
}

void GameAdManager::ShowItADLocalOnHint() {
  if (!CanShowAD()) return;
  // Counting from 0, nine calls stop here and the tenth finds 9, resets the count and goes on.
  if (hintCount_++ != 9) return;
  hintCount_ = 0;
  const auto language = ads_.locale ? ads_.locale->GetLanguage() : std::nullopt;
  const auto matches = [](const std::optional<std::string>& code) {
    if (!code) return false;
    for (const std::string& s : localStr)
      if (StrCompareIgnoreCase(*code, s)) return true;
    return false;
  };
  const auto country = ads_.locale ? ads_.locale->GetCountry() : std::nullopt;
  // Country and language must each match an entry of the same list; an unknown one blocks the ad.
  if (matches(country) && matches(language)) ShowItAD();
}

void GameAdManager::OnInterstitialShown() { ShowLoading(false); }

void GameAdManager::OnInterstitialDismissed() {
  isShowItAD_ = false;
  ClearUnusedNotOutGame();
}

void GameAdManager::MarkNotOutGame() {
  notOutGame = true;
  pausedSinceMarked_ = false;
}

void GameAdManager::ClearUnusedNotOutGame() {
  // With no pause since the mark, it would otherwise still be set when the player really leaves,
  // and that return would be taken for an ad's. After a pause, the return clears it.
  if (!pausedSinceMarked_) notOutGame = false;
}

// --- cross-promotion ---

LocalItAD* GameAdManager::BuildLocalAD() {
  if (LocalItAD* view = localAD_.Get()) return view;
  eng::Node* layer = ads_.localADLayer;
  const auto pfb = ads_.localADPfb ? ads_.localADPfb() : nullptr;
  if (!layer || !pfb) {
    eng::LogError("ads: no template or layer for the cross-promotion; nothing shown");
    return nullptr;
  }
  eng::Node* root = eng::Instantiate(*pfb, *layer);
  localAD_ = LocalItAD::Attach(*root, services().layout, [this] {
    OpenNextPromotedStore();
    DropLocalAD();
  });
  if (ads_.releaseLocalAD) {
    if (DelayManager* delays = DelayManager::Instance()) delays->DelayCallBack(kLocalADReleaseDelay, ads_.releaseLocalAD);
  }
  return localAD_.Get();
}

void GameAdManager::ShowItLocalAD() {
  LocalItAD* view = BuildLocalAD();
  if (!view) return;
  SetBannerHideNotLogic();
  view->Show();
}

void GameAdManager::OpenNextPromotedStore() {
  if (ads_.promotedStores.empty() || !services().data) return;
  // The stored switch answers false first: the second app's page comes first.
  const size_t index = services().data->ShowLocalITtAD() ? 0 : 1;
  const std::string& url = ads_.promotedStores[index % ads_.promotedStores.size()];
  if (services().openUrl) services().openUrl(url);
}

void GameAdManager::CloseItLocalAD() {
  if (LocalItAD* view = localAD_.Get()) view->Close();
  DropLocalAD();
  SetBannerShowNotLogic();
}

void GameAdManager::DropLocalAD() {
  if (LocalItAD* view = localAD_.Get()) view->node().Destroy();
  localAD_ = {};
}

bool GameAdManager::IsItLocalADShow() const {
  const LocalItAD* view = localAD_.Get();
  return view && view->IsShown();
}

// --- rewarded videos ---

void GameAdManager::ShowRewardVideo(std::function<void()> finishCallBack, std::function<void()> dismissVCallBack) {
  FinishCallBack = std::move(finishCallBack);
  DismissVCallBack = std::move(dismissVCallBack);
  MarkNotOutGame();
  if (!sdk().ShowRewardVideo()) eng::LogWarn("ads: no rewarded video could be shown");
}

void GameAdManager::OnVideoShown() {
  if (onVideoShown) onVideoShown();
}

void GameAdManager::OnVideoRewarded() {
  // Emptied before the call, so it runs once at most and may itself start another video without
  // losing the new callback.
  if (auto finish = std::exchange(FinishCallBack, nullptr)) finish();
}

void GameAdManager::OnVideoDismissed() {
  ClearUnusedNotOutGame();
  if (auto dismiss = std::exchange(DismissVCallBack, nullptr)) dismiss();
}

// --- banner, leaving and returning ---

void GameAdManager::ShowBanner(bool show) { SetBannerVisibility(show && CanShowAD()); }

void GameAdManager::OnApplicationPause(bool paused) {
  if (paused) {
    pausedSinceMarked_ = true;
    // Starts the block on leaving for an ad, so a return before it runs out shows no cover.
    if (notOutGame) itTimer_ = kReturnBlock;
    return;
  }
  notOutGame = false;
  if (!CanShowAD() || IsItLocalADShow() || itTimer_ > 0 || !CooledDown()) return;
  ShowLoading(true);
  const unsigned generation = ++loadingGeneration_;
  if (DelayManager* delays = DelayManager::Instance())
    delays->DelayCallBack(
        kLoadingCoverTime,
        [this, generation] {
          // An older timer must not hide a newer cover: after two quick returns the first carries
          // 1, the counter is 2, and only the second hides it.
          if (generation == loadingGeneration_) ShowLoading(false);
        },
        DelayDependence{eng::Handle<eng::Trackable>(this)});
}

void GameAdManager::ShowLoading(bool shown) {
  if (eng::Node* cover = loading_.Get()) {
    cover->SetActive(shown);
    if (shown) cover->SetAsLastSibling();
  }
}

bool GameAdManager::loadingShown() const {
  const eng::Node* cover = loading_.Get();
  return cover && cover->active_self();
}
