#pragma once
// The game's ad policy over the generic layer: when an interstitial may be attempted (more than
// two real games played, 30 s between attempts, a short block after the game's own pauses), the
// win's attempt that stands in for the next deal's, the regional rules, the in-house
// cross-promotion in place of an interstitial that is not available, the rewarded videos with
// their callbacks, the banner against the panels and the bottom bar, and the loading cover on a
// real return to the game. It is the flow's, the panel manager's and the reward panels' ad side.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/template.h"
#include "platform/game_ad_policy.h"
#include "platform/local_it_ad.h"
#include "platform/my_ad_manager.h"

namespace eng {
class TweenManager;
}
class SystemLocale;

struct GameAdManagerServices {
  // The device's country and language; must outlive the component. None: no regional rules
  // match.
  const SystemLocale* locale = nullptr;
  // The clock of the cool-downs; none: the system clock.
  std::function<std::chrono::system_clock::time_point()> now;
  // The panel animations completed when an interstitial covers them; none: left running.
  eng::TweenManager* tweens = nullptr;
  // The full-screen cover shown on a real return; none: no cover.
  eng::Node* loading = nullptr;
  // Where the cross-promotion view is built, from this template (built on first use).
  eng::Node* localADLayer = nullptr;
  std::function<std::shared_ptr<const eng::Template>()> localADPfb;
  // Releases the promotion's archive once the view is built.
  std::function<void()> releaseLocalAD;
  // The store pages of the promoted apps, alternated by the cross-promotion's taps.
  std::vector<std::string> promotedStores;
};

class GameAdManager final : public MyAdManager, public GameAdPolicy {
 public:
  static constexpr std::string_view CN = "CN";
  static constexpr std::chrono::seconds over_30s{30};
  static constexpr float kReturnBlock = 1.0f;
  static constexpr float kLoadingCoverTime = 3.0f;
  static constexpr float kLocalADReleaseDelay = 5.0f;
  static inline const std::vector<std::string> localStr = {"fr", "de"};

  GameAdManager(std::unique_ptr<AdSdk> sdk, MyAdManagerServices base, GameAdManagerServices services);

  void Update(float dt) override;
  void OnApplicationPause(bool paused) override;

  // --- interstitials ---
  bool CanShowAD() const;
  // The attempt; answers whether it got past its checks (shown, or the cross-promotion instead).
  bool TryShowItAD();
  void ShowItAD() override { TryShowItAD(); }
  void ShowItWinAni() override;
  void ShowItWinClose() override;
  void ShowItADNotCN() override;
  void ShowItADLocalOnHint() override;
  bool isWinShow() const override { return isWinShow_; }
  void SetWinShow(bool shown) override { isWinShow_ = shown; }
  bool isShowItAD() const override { return isShowItAD_; }
  bool IsShowItAD() const override { return isShowItAD_ || IsItLocalADShow(); }

  // --- cross-promotion ---
  void ShowItLocalAD();
  void CloseItLocalAD() override;
  bool IsItLocalADShow() const override;

  // --- rewarded videos ---
  void ShowRewardVideo(std::function<void()> finishCallBack, std::function<void()> dismissVCallBack) override;

  // The bottom bar and the magic button: wanted visibility = show and CanShowAD().
  void ShowBanner(bool show) override;
  void SetNotOutGame() override { MarkNotOutGame(); }
  void EndNotOutGame() override { ClearUnusedNotOutGame(); }
  bool TakesBackKey() override { return sdk().OnBackKey(); }

  // The coming pause is the game's own (a video, an ad, the photo gallery).
  bool notOutGame = false;
  // Runs when a rewarded video is shown (the coin counter hides its add button).
  std::function<void()> onVideoShown;

  // --- what tests and the scripted mode read ---
  float itTimer() const { return itTimer_; }
  int hintCount() const { return hintCount_; }
  bool loadingShown() const;
  LocalItAD* localAD() const { return localAD_.Get(); }

 private:
  void OnInterstitialShown() override;
  void OnInterstitialDismissed() override;
  void OnVideoShown() override;
  void OnVideoRewarded() override;
  void OnVideoDismissed() override;
  // The coming pause is the game's own; a pause seen after this keeps the mark for the return.
  void MarkNotOutGame();
  // A video or ad closed with no pause in between (the desktop's own screens never pause the
  // app): the mark would otherwise be taken by the next real absence.
  void ClearUnusedNotOutGame();
  bool RegionIs(std::string_view country) const;
  bool CooledDown() const;
  std::chrono::system_clock::time_point Now() const;
  void ShowLoading(bool shown);
  LocalItAD* BuildLocalAD();
  // Puts the closed cross-promotion away with its full-screen pictures; the next one is built anew.
  void DropLocalAD();
  void OpenNextPromotedStore();

  GameAdManagerServices ads_;
  bool isShowItAD_ = false;
  bool isWinShow_ = false;
  float itTimer_ = kReturnBlock;
  // When the last interstitial was attempted; none yet: the first attempt is not held back.
  std::optional<std::chrono::system_clock::time_point> lastTime;
  int hintCount_ = 0;
  eng::Handle<eng::Node> loading_;
  eng::Handle<LocalItAD> localAD_;
  std::function<void()> FinishCallBack, DismissVCallBack;
  unsigned loadingGeneration_ = 0;
  bool pausedSinceMarked_ = false;
};
