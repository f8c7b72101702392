/*
 * Answers the ad interface with in-house videos: banner and interstitial requests fail at once,
 * while rewarded videos are checked, built, played and put away here. A video goes from
 * LoadRewardVideo to ShowRewardVideo, which builds the view, and ends in the dismissal callback,
 * which frees it. The events must be set by Initialize first, since every outcome is reported
 * through them.
 */
#include "platform/house_ad_provider.h"

#include "engine/log.h"
#include "platform/house_video_view.h"

HouseAdProvider::HouseAdProvider(HouseAdServices services) : services_(std::move(services)) {}

HouseAdProvider::~HouseAdProvider() = default;

void HouseAdProvider::Raise(const std::function<void()>& event) {
  if (event) event();
}

void HouseAdProvider::Initialize(AdSdkEvents events) {
  *events_ = std::move(events);
  eng::LogOnce(eng::LogLevel::Info, "platform.house-ads",
               "ads: the desktop's house provider: no banner, the cross-promotion for interstitials, house videos for rewards");
}

void HouseAdProvider::ShowBanner(int) { Raise(events_->bannerFailed); }

// The failure is raised before this returns, so the caller must be ready for its event during the
// call.
void HouseAdProvider::LoadInterstitial() { Raise(events_->interstitialFailed); }

bool HouseAdProvider::ShowInterstitial(int) { return false; }

// With videoAvailable set, only the template's presence is checked and loading waits for
// BuildView; otherwise the template is loaded now and kept. Once ready_ is true, later calls just
// report success.
void HouseAdProvider::LoadRewardVideo() {
  if (!ready_ && services_.layer) {
    if (services_.videoAvailable) {
      ready_ = services_.videoPfb && services_.videoAvailable();
    } else if (services_.videoPfb) {
      shown_->pfb = services_.videoPfb();
      ready_ = shown_->pfb != nullptr;
    }
  }
  if (ready_) {
    Raise(events_->videoLoaded);
  } else {
    eng::LogError("ads: the house video has no template or layer; no rewarded videos");
    Raise(events_->videoFailed);
  }
}

bool HouseAdProvider::IsRewardVideoLoaded() const { return ready_ && services_.layer && !VideoShown(); }

HouseVideoView* HouseAdProvider::view() const {
  eng::Node* node = shown_->view.Get();
  return node ? node->GetComponent<HouseVideoView>() : nullptr;
}

// The view and the template reference are dropped before the release callback runs, so neither is
// still held from here when the archive goes.
void HouseAdProvider::Shown::PutAway() {
  if (eng::Node* node = view.Get()) node->Destroy();
  view = {};
  pfb.reset();
  if (release) release();
}

HouseVideoView* HouseAdProvider::BuildView() {
  if (HouseVideoView* existing = view()) return existing;
  if (!ready_ || !services_.layer) return nullptr;
  // PutAway dropped the template after the previous video, so it is fetched again for the next
  // one.
  if (!shown_->pfb && services_.videoPfb) shown_->pfb = services_.videoPfb();
  if (!shown_->pfb) return nullptr;
  shown_->release = services_.releaseVideo;
  eng::Node* root = eng::Instantiate(*shown_->pfb, *services_.layer);
  shown_->view = root;
  // The callbacks capture the events and the shown state, not this, so they do not depend on the
  // provider object itself.
  return HouseVideoView::Attach(
      *root, [events = events_] { Raise(events->videoRewarded); },
      [events = events_, shown = shown_] {
        // The dismissal is reported while the view still exists; only then is it destroyed.
        Raise(events->videoDismissed);
        shown->PutAway();
      });
}

// A false answer raises no event; videoShown follows only once playback has been started.
bool HouseAdProvider::ShowRewardVideo() {
  if (!IsRewardVideoLoaded()) return false;
  HouseVideoView* video = BuildView();
  if (!video) return false;
  video->Play(kVideoSeconds);
  Raise(events_->videoShown);
  return true;
}

bool HouseAdProvider::OnBackKey() {
  HouseVideoView* video = view();
  if (!video || !video->shown()) return false;
  video->CloseByPlayer();
  return true;
}

void HouseAdProvider::CleanUp() {
  if (eng::Node* node = shown_->view.Get()) node->Destroy();
}

bool HouseAdProvider::VideoShown() const {
  const HouseVideoView* video = view();
  return video && video->shown();
}

int HouseAdProvider::VideoSecondsLeft() const {
  const HouseVideoView* video = view();
  return video && video->shown() ? video->SecondsShown() : 0;
}
