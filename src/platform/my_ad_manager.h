#pragma once
// The generic layer over the ad mediation client: it owns the client, hears its events (each
// handled one frame later, through the delayed-call service), keeps the banner's loaded and
// wanted state per orientation, follows the orientation with a short debounce, and holds the
// stored counts of the local promotion entries. A component on the game controller's node; the
// game's policy (GameAdManager) builds on it.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/task.h"
#include "platform/ad_sdk.h"
#include "platform/reward_video.h"
#include "ui/panel_ad_policy.h"

class AdaptiveLayout;
class DataManager;

struct LocalADData {
  std::string texture;
  std::string url;
  int Cached = 0;
};

struct MyAdManagerServices {
  // Both must outlive the component.
  DataManager* data = nullptr;
  AdaptiveLayout* layout = nullptr;
  // The screen size in pixels; its shape is the orientation.
  std::function<eng::Vec2()> screenSize;
  // Opens an address outside the game.
  std::function<bool(const std::string& url)> openUrl;
};

class MyAdManager : public eng::Behaviour, public PanelAdPolicy, public RewardVideo {
 public:
  static constexpr float kOrientationDebounce = 0.15f;
  static constexpr float kBannerCheckInterval = 5.0f;
  static constexpr float kBannerKeepInterval = 4.0f;

  // Creates and initialises the client at once.
  MyAdManager(std::unique_ptr<AdSdk> sdk, MyAdManagerServices services);
  ~MyAdManager() override;

  bool autoStart = true;  // starts the ads when the scene starts
  bool UseBanner = true, UseInterstitial = true, UseRewardVideo = true;
  std::vector<LocalADData> locaalADAry;

  // Orientation, banner request, loads; then the orientation listener and the banner hidden.
  void Start() override;
  void Update(float dt) override;

  // --- banner ---
  void SetBannerVisibility(bool show);
  void SetBannerVisibility(bool show, AdOrientation o);
  void SetBannerHideNotLogic() override;
  void SetBannerShowNotLogic() override;
  bool IsBannerShow() const;
  bool IsRewardLoaded() const override;

  // --- local promotion entries (nothing in this game asks for them) ---
  bool ShowLocalAD();
  void OnClickLocalAD();
  void CloseLocalAD();
  virtual int GetLocalADID() const { return -1; }

  AdOrientation orientation() const { return orientation_; }
  bool bannerLoaded(AdOrientation o) const { return o == AdOrientation::Portrait ? banner_Portrait_Loaded : banner_Landscape_Loaded; }
  bool bannerWanted(AdOrientation o) const { return o == AdOrientation::Portrait ? isBanner_Portrait_Show : isBanner_Landscape_Show; }
  bool notLogicShown() const { return notLogicShow; }
  // What the client was last told about the banner's visibility.
  bool bannerVisibleAtSdk() const { return sdkBannerVisible_; }
  AdSdk& sdk() const { return *configclient; }

 protected:
  // The handlers of the client's events the policy reacts to, already one frame late.
  virtual void OnInterstitialShown() {}
  virtual void OnInterstitialDismissed() {}
  virtual void OnVideoShown() {}
  virtual void OnVideoRewarded() {}
  virtual void OnVideoDismissed() {}
  // Runs `work` one frame later, unless this component is gone by then.
  void NextFrame(std::function<void()> work);
  void StartTask(eng::Task task);
  const MyAdManagerServices& services() const { return services_; }

 private:
  AdSdkEvents MakeEvents();
  void ApplyBannerAtSdk();
  void OnBannerLoaded();
  void OnLayoutChanged();
  AdOrientation ScreenOrientation() const;
  void ApplyOrientation(AdOrientation o);
  void MaybeStartLoadedCheck();
  void ReadLocalADCached();
  void StoreLocalADCached();
  eng::Task RequestBannerWhenOnline();
  eng::Task WaitOrientation();
  eng::Task CheckBannerLoaded();

  std::unique_ptr<AdSdk> configclient;
  MyAdManagerServices services_;
  bool banner_Portrait_Loaded = false, banner_Landscape_Loaded = false;
  bool isBanner_Portrait_Show = true, isBanner_Landscape_Show = true;
  bool notLogicShow = true;
  bool sdkBannerVisible_ = false;
  bool cheackCo = false;
  bool orientationTaskRunning_ = false;
  bool keeperStarted_ = false;
  AdOrientation orientation_ = AdOrientation::Portrait;
  float timer = 0;
  int currentLocaalADId = -1;
  bool isShowLocalAD = false;
};
