#pragma once
// The ad mediation client the ad policy drives: the operations it needs and the events it reacts
// to. The policy owns one client for the scene's lifetime. Events are raised on the main thread,
// possibly from inside an operation; the policy defers its reactions to the next frame.
#include <functional>

struct AdSdkEvents {
  std::function<void()> bannerLoaded, bannerFailed, bannerClicked;
  std::function<void()> interstitialLoaded, interstitialFailed, interstitialShown, interstitialClicked,
      interstitialDismissed;
  std::function<void()> videoLoaded, videoFailed, videoShown, videoClicked, videoDismissed, videoRewarded;
};

enum class AdOrientation { Portrait = 1, Landscape = 2 };

class AdSdk {
 public:
  virtual ~AdSdk() = default;
  // Once, when the ad component is created; `events` are the handlers for the client's life.
  virtual void Initialize(AdSdkEvents events) = 0;
  virtual void UpdateOrientation(AdOrientation orientation) = 0;
  // Requests the banner of `placement` at the bottom of the screen.
  virtual void ShowBanner(int placement) = 0;
  virtual void SetBannerVisibility(bool visible) = 0;
  virtual void ForceBannerBottom() = 0;
  virtual bool IsBannerLoaded() const = 0;
  virtual void LoadInterstitial() = 0;
  // True when an interstitial is now on screen.
  virtual bool ShowInterstitial(int placement) = 0;
  virtual void LoadRewardVideo() = 0;
  virtual bool IsRewardVideoLoaded() const = 0;
  // True when a rewarded video is now on screen.
  virtual bool ShowRewardVideo() = 0;
  virtual void CleanUp() = 0;
  // The device reports that the internet can be reached (what the banner request waits for).
  virtual bool InternetReachable() const = 0;
  // The back key while the client's own screen is up: true when the client took it.
  virtual bool OnBackKey() { return false; }
};
