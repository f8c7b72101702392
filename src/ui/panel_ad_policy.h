#pragma once
// What the panel manager asks of the ad policy: the banner is hidden while a panel is open, and
// the end of a won game gives the after-win interstitial its chance. The ad policy implements
// it; the null default shows no ads and says so in the debug log once.
#include "engine/log.h"

class PanelAdPolicy {
 public:
  virtual ~PanelAdPolicy() = default;
  // The first panel opened: hide the banner without touching the policy's own state.
  virtual void SetBannerHideNotLogic() = 0;
  // The last panel closed: show the banner again likewise.
  virtual void SetBannerShowNotLogic() = 0;
  // The win banner has played: the after-win interstitial may show now.
  virtual void ShowItWinAni() = 0;
  // An interstitial or in-house ad is on screen.
  virtual bool IsShowItAD() const = 0;
};

class NullPanelAdPolicy final : public PanelAdPolicy {
 public:
  void SetBannerHideNotLogic() override { Say(); }
  void SetBannerShowNotLogic() override { Say(); }
  void ShowItWinAni() override { Say(); }
  bool IsShowItAD() const override { return false; }

 private:
  static void Say() {
    eng::LogOnce(eng::LogLevel::Debug, "ui.null-ads", "UIManager: no ad policy here; banner and interstitials do nothing");
  }
};
