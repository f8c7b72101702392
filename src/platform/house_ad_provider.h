#pragma once
// The ad client of the desktop: a house provider of the game's own promotions. It has no banner
// (none is ever loaded, so the bars are never covered) and no interstitials (every load fails,
// so the policy's cross-promotion stands in); its rewarded video is a full-screen promotion
// with a five-second countdown and a close button. Watching to the end raises the reward, and
// closing raises the dismissal; closing early raises the dismissal alone. Events are raised in
// the order shown, rewarded, dismissed.
#include <functional>
#include <memory>

#include "engine/handle.h"
#include "engine/template.h"
#include "platform/ad_sdk.h"

class HouseVideoView;

struct HouseAdServices {
  // Where the video view is built (over everything else); must outlive the provider.
  eng::Node* layer = nullptr;
  // The video's template ("HouseVideo"); none: no video is ever loaded.
  std::function<std::shared_ptr<const eng::Template>()> videoPfb;
  // Whether the template is there, without loading it: its full-screen pictures are decoded
  // only when a video shows. None: the template is loaded to find out.
  std::function<bool()> videoAvailable;
  // Lets go of what the template was loaded from, once a shown video is put away.
  std::function<void()> releaseVideo;
};

class HouseAdProvider final : public AdSdk {
 public:
  static constexpr float kVideoSeconds = 5.0f;

  explicit HouseAdProvider(HouseAdServices services);
  ~HouseAdProvider() override;

  void Initialize(AdSdkEvents events) override;
  void UpdateOrientation(AdOrientation) override {}
  void ShowBanner(int) override;
  void SetBannerVisibility(bool) override {}
  void ForceBannerBottom() override {}
  bool IsBannerLoaded() const override { return false; }
  void LoadInterstitial() override;
  bool ShowInterstitial(int) override;
  void LoadRewardVideo() override;
  bool IsRewardVideoLoaded() const override;
  bool ShowRewardVideo() override;
  void CleanUp() override;
  bool InternetReachable() const override { return true; }
  // The back key closes the house video as its close button does.
  bool OnBackKey() override;

  // The video on screen, and the whole seconds its countdown still shows (0 once it has run out).
  bool VideoShown() const;
  int VideoSecondsLeft() const;
  HouseVideoView* view() const;

 private:
  HouseVideoView* BuildView();
  static void Raise(const std::function<void()>& event);

  // The template and view of a video while one is shown; put away when it is closed, so its
  // pictures are held only while they show.
  struct Shown {
    std::shared_ptr<const eng::Template> pfb;
    eng::Handle<eng::Node> view;
    std::function<void()> release;
    void PutAway();
  };

  HouseAdServices services_;
  // Shared with the view's callbacks, which may run after the provider is gone.
  std::shared_ptr<AdSdkEvents> events_ = std::make_shared<AdSdkEvents>();
  std::shared_ptr<Shown> shown_ = std::make_shared<Shown>();
  bool ready_ = false;
};
