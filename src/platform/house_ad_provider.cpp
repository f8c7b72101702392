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

void HouseAdProvider::LoadInterstitial() { Raise(events_->interstitialFailed); }

bool HouseAdProvider::ShowInterstitial(int) { return false; }

void HouseAdProvider::LoadRewardVideo() {
  if (!pfb_ && services_.videoPfb) pfb_ = services_.videoPfb();
  if (pfb_ && services_.layer) {
    Raise(events_->videoLoaded);
  } else {
    eng::LogError("ads: the house video has no template or layer; no rewarded videos");
    Raise(events_->videoFailed);
  }
}

bool HouseAdProvider::IsRewardVideoLoaded() const { return pfb_ && services_.layer && !VideoShown(); }

HouseVideoView* HouseAdProvider::view() const {
  eng::Node* node = viewNode_.Get();
  return node ? node->GetComponent<HouseVideoView>() : nullptr;
}

HouseVideoView* HouseAdProvider::BuildView() {
  if (HouseVideoView* existing = view()) return existing;
  if (!pfb_ || !services_.layer) return nullptr;
  eng::Node* root = eng::Instantiate(*pfb_, *services_.layer);
  viewNode_ = root;
  return HouseVideoView::Attach(
      *root, [events = events_] { Raise(events->videoRewarded); }, [events = events_] { Raise(events->videoDismissed); });
}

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
  if (eng::Node* node = viewNode_.Get()) node->Destroy();
}

bool HouseAdProvider::VideoShown() const {
  const HouseVideoView* video = view();
  return video && video->shown();
}

int HouseAdProvider::VideoSecondsLeft() const {
  const HouseVideoView* video = view();
  return video && video->shown() ? video->SecondsShown() : 0;
}
