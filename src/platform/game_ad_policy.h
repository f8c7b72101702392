#pragma once
// What the game flow asks of the ad policy: the interstitial step of a new deal, whether an
// interstitial or the in-house promotion is on screen (the deal waits), and closing the promotion
// with the back key; and what the hints, the win panel, the bars and the gallery ask of it (the
// hint rule, the win panel's two chances, the banner's wanted visibility, the game's own pause).
// The ad policy (GameAdManager) implements it; the desktop default shows no ads and says so in
// the debug log once.
#include "engine/log.h"

class GameAdPolicy {
 public:
  virtual ~GameAdPolicy() = default;
  // The win flow has already attempted an interstitial; the next deal attempts none.
  virtual bool isWinShow() const = 0;
  virtual void SetWinShow(bool shown) = 0;
  // Attempts an interstitial (or the in-house promotion in its place).
  virtual void ShowItAD() = 0;
  // An interstitial is on screen.
  virtual bool isShowItAD() const = 0;
  // The in-house promotion is on screen, and closing it.
  virtual bool IsItLocalADShow() const = 0;
  virtual void CloseItLocalAD() = 0;
  // Every hint request: every tenth may attempt an interstitial, by region.
  virtual void ShowItADLocalOnHint() { Say(); }
  // The win panel's continue paths: an attempt unless the win already had one.
  virtual void ShowItWinClose() { Say(); }
  // The win panel closed without its video: an attempt, outside mainland China.
  virtual void ShowItADNotCN() { Say(); }
  // The bottom bar and the magic button: the banner wanted (b) or not.
  virtual void ShowBanner(bool) { Say(); }
  // The coming pause of the app is the game's own (a video, an ad, the photo gallery).
  virtual void SetNotOutGame() { Say(); }
  // The game's own screen announced by SetNotOutGame has closed.
  virtual void EndNotOutGame() {}
  // The back key, first: true when an ad on screen took it (and the game ignores it).
  virtual bool TakesBackKey() { return false; }

 protected:
  static void Say() { eng::LogOnce(eng::LogLevel::Debug, "platform.ads", "ads: no ad policy here; interstitials do nothing"); }
};

class DesktopAdPolicy final : public GameAdPolicy {
 public:
  bool isWinShow() const override { return false; }
  void SetWinShow(bool) override {}
  void ShowItAD() override { Say(); }
  bool isShowItAD() const override { return false; }
  bool IsItLocalADShow() const override { return false; }
  void CloseItLocalAD() override {}
};
